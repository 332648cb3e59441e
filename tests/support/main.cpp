#include "app/bootstrap.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include "platform/report/output.h"
#include "shell/application.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace qv::test {
namespace {
ScriptedMessages* g_messages = nullptr;

// Each test starts with an empty message record.
class ResetMessages : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { messages().clear(); }
};
} // namespace

ScriptedMessages& messages()
{
    return *g_messages;
}

// A test program holds the files of a folder; QV_TEST_FILE names the one file
// whose tests this run takes, so that each file still runs in a process of its own.
void onlyTestsOfFile(const QByteArray& file)
{
    if (file.isEmpty() || GTEST_FLAG_GET(filter) != "*")
        return;
    const std::string suffix = "/" + file.toStdString();
    std::string filter;
    const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < all.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *all.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo& t = *suite.GetTestInfo(j);
            const std::string where = t.file();
            if (where.size() >= suffix.size() && where.compare(where.size() - suffix.size(), suffix.size(), suffix) == 0)
                filter += (filter.empty() ? "" : ":") + std::string(t.test_suite_name()) + "." + t.name();
        }
    }
    // A file of no tests runs none, not the whole program.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
}

} // namespace qv::test

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qv::shell::QuorvaleApplication app(argc, argv);
    // An error that escapes an event handler is a test failure unless a test
    // watches the exception log itself.
    qv::shell::exceptionlog::setObserver(
        [](const QString& message) { ADD_FAILURE() << "unhandled error in an event handler: " << message.toStdString(); });
    ::testing::InitGoogleTest(&argc, argv);
    qv::test::onlyTestsOfFile(qgetenv("QV_TEST_FILE"));

    auto presenter = std::make_unique<qv::test::ScriptedMessages>();
    qv::test::g_messages = presenter.get();
    qv::installMessagePresenter(std::move(presenter));
    ::testing::UnitTest::GetInstance()->listeners().Append(new qv::test::ResetMessages);

    // No test may open a real preview or printer: what would be shown is kept.
    qv::report::installOutput(std::make_unique<qv::report::RecordingOutput>());
    qv::app::registerAllSchemas();
    qv::app::registerAllWindows();
    const int unavailable = qv::test::checkTestEngine();
    if (unavailable != 0)
        return unavailable;
    const int rc = RUN_ALL_TESTS();
    qv::test::releaseTestDatabases();
    return rc;
}
