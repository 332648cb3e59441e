#pragma once
#include "platform/db/datalink.h"

#include <QString>

namespace qv::tools {

// The benchmark times a copy of the academy, made when it starts and thrown
// away when it ends: its committed postings, its reports' kept rows and the
// dead rows of its rolled-back runs never reach the database it was given,
// and every run starts from the same database. SQLite: a copy of the file
// in the temporary folder; PostgreSQL: a database made from it as template.
class WorkingCopy {
public:
    explicit WorkingCopy(const db::DataLink& original);
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // Empty when the copy could not be made, with why in error().
    bool made() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    const db::DataLink& link() const { return copy_; }

private:
    db::DataLink original_, copy_;
    QString error_;
};

} // namespace qv::tools
