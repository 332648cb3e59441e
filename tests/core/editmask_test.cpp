#include "core/editmask.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace editmask_test {

using namespace qv;

TEST(EditMask, StoredDigitsShownThroughTheMask)
{
    struct Case {
        const char* stored;
        const char* mask;
        const char* shown;
    };
    const Case cases[] = {
        { "011987654321", "!\\(999\\)00000-0000;0;_", "(011)98765-4321" },
        { "01198765432", "!\\(999\\)00000-0000;0;_", "(011)98765-432 " }, // short: the last position blank
        { "", "!\\(999\\)00000-0000;0;_", "" },
        { "(011)9876-5432", "!\\(999\\)0000-0000;1;_", "(011)9876-5432" }, // literals stored: as it stands
        { "01234567", "00000\\-000;0;_", "01234-567" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(editMaskText(QString::fromUtf8(c.stored), QString::fromUtf8(c.mask)), QString::fromUtf8(c.shown)) << c.stored;
}

} // namespace editmask_test
