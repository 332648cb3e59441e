#pragma once
#include <QByteArray>
#include <QString>

namespace qv::test {

// Points QUORVALE_SA at a folder while it lives; the value before, or its
// absence, comes back when it goes, a failed assertion included.
class SaPointedAt {
public:
    explicit SaPointedAt(const QString& folder)
        : before_(qgetenv("QUORVALE_SA"))
    {
        qputenv("QUORVALE_SA", folder.toLocal8Bit());
    }
    ~SaPointedAt()
    {
        if (before_.isNull())
            qunsetenv("QUORVALE_SA");
        else
            qputenv("QUORVALE_SA", before_);
    }
    SaPointedAt(const SaPointedAt&) = delete;
    SaPointedAt& operator=(const SaPointedAt&) = delete;

private:
    QByteArray before_;
};

} // namespace qv::test
