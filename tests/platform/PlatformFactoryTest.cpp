// SPDX-License-Identifier: GPL-3.0-or-later
// The factories on a real X server: the X11 services, unless KELVORA_PLATFORM=null asks for
// the null ones (tests that must not depend on the display they run on).
#include "HBNullWindowHints.h"
#include "x11/HBDirectSaveFactory.h"
#include "x11/HBDragSelectionFactory.h"
#include "x11/HBInputMonitorFactory.h"
#include "x11/HBWindowHintsFactory.h"
#include "x11/HBWorkspaceFactory.h"

#include "TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

// One row of the parameterised test. create hands the service back as a QObject so its runtime
// class name can be compared with x11Class or nullClass.
struct Factory
{
    std::string name;
    std::function<std::unique_ptr<QObject>()> create;
    const char *x11Class;
    const char *nullClass;
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const Factory &factory, std::ostream *out)
{
    *out << factory.name;
}

/// Sets KELVORA_PLATFORM for one scope.
class PlatformVariable
{
public:
    // Whether the variable was set at all is saved, not only its value, so the destructor can
    // restore an unset variable as unset.
    explicit PlatformVariable(const std::optional<QByteArray> &value)
        : m_saved(qEnvironmentVariableIsSet("KELVORA_PLATFORM") ? std::optional(qgetenv("KELVORA_PLATFORM"))
                                                                : std::nullopt)
    {
        set(value);
    }
    ~PlatformVariable() { set(m_saved); }

private:
    // An empty optional unsets the variable instead of setting it to an empty value.
    static void set(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv("KELVORA_PLATFORM", *value);
        else
            qunsetenv("KELVORA_PLATFORM");
    }
    std::optional<QByteArray> m_saved;
};

class PlatformFactoryTest : public ::testing::TestWithParam<Factory>
{
};

// Each block's PlatformVariable restores KELVORA_PLATFORM when the block ends. The object from
// create() is destroyed at the end of its statement, once its class name has been read.
TEST_P(PlatformFactoryTest, GivesX11UnlessTheNullPlatformIsAskedFor)
{
    ASSERT_TRUE(TestSupport::onDisplay());
    const Factory &factory = GetParam();
    {
        const PlatformVariable unset(std::nullopt);
        EXPECT_STREQ(factory.create()->metaObject()->className(), factory.x11Class);
    }
    {
        const PlatformVariable null(QByteArray("null"));
        EXPECT_STREQ(factory.create()->metaObject()->className(), factory.nullClass);
    }
}

// The last argument names each instance after its factory; these names contain only letters, as
// gtest test names require.
INSTANTIATE_TEST_SUITE_P(Services, PlatformFactoryTest,
    ::testing::Values(
        Factory{"Workspace", [] { return std::unique_ptr<QObject>(HBWorkspaceFactory::create()); },
            "X11Workspace", "HBNullWorkspace"},
        Factory{"InputMonitor", [] { return std::unique_ptr<QObject>(HBInputMonitorFactory::create()); },
            "X11InputMonitor", "HBNullInputMonitor"},
        Factory{"DragSelection", [] { return std::unique_ptr<QObject>(HBDragSelectionFactory::create()); },
            "X11DragSelection", "HBNullDragSelection"},
        Factory{"WindowHints", [] { return std::unique_ptr<QObject>(HBWindowHintsFactory::create()); },
            "X11WindowHints", "HBNullWindowHints"},
        Factory{"DirectSave", [] { return std::unique_ptr<QObject>(HBDirectSaveFactory::create()); },
            "X11DirectSave", "HBNullDirectSave"}),
    [](const ::testing::TestParamInfo<Factory> &row) { return row.param.name; });

// The hints from the factory are installed and then destroyed with their unique_ptr at the end of
// the block, after which sharedHints falls back to the null hints.
TEST(WindowHints, SharedHintsFallBackToNullWhenTheInstalledOnesGo)
{
    EXPECT_NE(qobject_cast<HBNullWindowHints *>(HBWindowHints::sharedHints()), nullptr);
    {
        const std::unique_ptr<HBWindowHints> hints = HBWindowHintsFactory::create();
        HBWindowHints::setSharedHints(hints.get());
        EXPECT_EQ(HBWindowHints::sharedHints(), hints.get());
    }
    EXPECT_NE(qobject_cast<HBNullWindowHints *>(HBWindowHints::sharedHints()), nullptr);
}

} // namespace
