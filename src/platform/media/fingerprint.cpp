/*
 * Keeps one process-wide factory for each of the two kinds of reader. Opening calls the installed
 * factory and gives the caller ownership, or null while none is installed, so the pointer is
 * tested before use.
 */
#include "platform/media/fingerprint.h"

namespace qv::media {
namespace {

IndexReaderFactory& indexFactory()
{
    static IndexReaderFactory f;
    return f;
}

EnrollmentReaderFactory& enrollmentFactory()
{
    static EnrollmentReaderFactory f;
    return f;
}

} // namespace

std::unique_ptr<IndexReader> openIndexReader()
{
    return indexFactory() ? indexFactory()() : nullptr;
}
std::unique_ptr<EnrollmentReader> openEnrollmentReader()
{
    return enrollmentFactory() ? enrollmentFactory()() : nullptr;
}
void setIndexReaderFactory(IndexReaderFactory f)
{
    indexFactory() = std::move(f);
}
void setEnrollmentReaderFactory(EnrollmentReaderFactory f)
{
    enrollmentFactory() = std::move(f);
}

} // namespace qv::media
