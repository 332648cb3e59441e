#pragma once
// How both drivers start: offscreen unless told otherwise, their arguments
// checked, and the database their data-link file names, its schemas known.
#include "app/bootstrap.h"
#include "platform/db/connection.h"
#include "platform/db/datalink.h"

#include <QStringList>
#include <cstdio>
#include <memory>
#include <optional>

namespace qv::crash {

// Before the application exists, so that it picks its platform from it.
inline void offscreenUnlessTold()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// False, with the usage told, where the data-link file or the word after it is missing.
inline bool enoughArguments(const QStringList& args, const char* usage)
{
    if (args.size() >= 3)
        return true;
    std::fprintf(stderr, "usage: %s\n", usage);
    return false;
}

// Every schema known, then the database; null, with the reason told, where
// the data-link file cannot be read.
inline std::unique_ptr<db::Connection> openLinked(const QString& file, const QString& name)
{
    app::registerAllSchemas();
    QString error;
    const std::optional<db::DataLink> link = db::DataLink::read(file, &error);
    if (!link) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    return db::Connection::open(*link, name);
}

} // namespace qv::crash
