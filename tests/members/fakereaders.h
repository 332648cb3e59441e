#pragma once
#include "platform/media/fingerprint.h"

#include <QMap>

// What the fake reader of a case answers.
struct ReaderPlan {
    int status = 0, open = 0, capture = 0, close = 0, remove = 0, add = 0; // add: an error for every add
};

// An index reader that keeps its index in memory, as the real one does, and
// fails where its plan says.
class FakeIndexReader final : public qv::media::IndexReader {
public:
    explicit FakeIndexReader(ReaderPlan plan)
        : plan_(plan)
    {
    }
    int status() override { return plan_.status; }
    int openDevice() override { return plan_.open; }
    int capture() override { return plan_.capture; }
    int closeDevice() override { return plan_.close; }
    QString capturedTemplate() override { return QStringLiteral("NOVA"); }
    int addTemplate(const QString& encoded, qint64 id) override
    {
        if (plan_.add)
            return plan_.add;
        if (index.contains(id))
            return kAlreadyEnrolled;
        index.insert(id, encoded);
        return 0;
    }
    int removeTemplate(qint64 id) override
    {
        if (plan_.remove)
            return plan_.remove;
        index.remove(id);
        return 0;
    }
    void clearIndex() override { index.clear(); }

    QMap<qint64, QString> index;

private:
    ReaderPlan plan_;
};

// An enrolment control that hands over the template it is given; none: the
// reader fails.
class FakeEnrollmentReader final : public qv::media::EnrollmentReader {
public:
    explicit FakeEnrollmentReader(QByteArray serialised)
        : serialised_(std::move(serialised))
    {
    }
    QByteArray enroll(int) override
    {
        if (serialised_.isEmpty())
            throw qv::media::ReaderError("Leitor desconectado");
        return serialised_;
    }

private:
    QByteArray serialised_;
};
