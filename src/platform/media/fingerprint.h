#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace qv::media {

// A fingerprint reader that captures one template and keeps an index of
// templates by number, to find a finger enrolled twice. Every call answers
// the reader's error code: 0 is success.
class IndexReader {
public:
    static constexpr int kAlreadyEnrolled = 1287; // the index has a template under this number

    virtual ~IndexReader() = default;
    // The driver's state when the reader was made.
    virtual int status() = 0;
    virtual int openDevice() = 0;
    virtual int capture() = 0;
    virtual int closeDevice() = 0;
    // The template captured last, in the reader's text encoding.
    virtual QString capturedTemplate() = 0;
    virtual int addTemplate(const QString& encoded, qint64 id) = 0;
    virtual int removeTemplate(qint64 id) = 0;
    virtual void clearIndex() = 0;
};

// A reader whose own control enrols fingers: it hands over the serialised
// template of each finger enrolled. A failure throws ReaderError with the
// reader's own text.
class EnrollmentReader {
public:
    virtual ~EnrollmentReader() = default;
    virtual QByteArray enroll(int fingerMask) = 0;
};

struct ReaderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The readers of this workstation; none unless a driver layer (or a test)
// installs a factory: the readers' libraries are not on this platform.
using IndexReaderFactory = std::function<std::unique_ptr<IndexReader>()>;
using EnrollmentReaderFactory = std::function<std::unique_ptr<EnrollmentReader>()>;
std::unique_ptr<IndexReader> openIndexReader();
std::unique_ptr<EnrollmentReader> openEnrollmentReader();
void setIndexReaderFactory(IndexReaderFactory factory);
void setEnrollmentReaderFactory(EnrollmentReaderFactory factory);

} // namespace qv::media
