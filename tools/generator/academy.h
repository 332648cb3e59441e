#pragma once
#include "platform/db/connection.h"

#include <QDate>
#include <QMap>

namespace qv::tools {

// The size of the academy to make.
struct AcademySize {
    int members = 100000;
    int active = 7000; // members still training at the end
    int years = 5; // of daily receipts, up to the end date
    int workstations = 3; // each opens and closes its register every day
    QDate end; // the last business day (the registers stay open)
    quint64 seed = 38;
};

// Fills an empty database with a made-up academy through the program's own
// database layer: catalogue, members, dependants and years of receipts with
// their month, item, payment-form and ledger rows. Throws db::DbError, and
// std::runtime_error when the database already has members.
class AcademyGenerator {
public:
    AcademyGenerator(db::Connection& c, const AcademySize& size)
        : c_(c)
        , size_(size)
    {
    }
    // Rows written per table.
    QMap<QString, qint64> run();

private:
    db::Connection& c_;
    AcademySize size_;
};

} // namespace qv::tools
