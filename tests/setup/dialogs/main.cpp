// The dialog tests run on a display of their own: Xvfb, started for the test program (each test
// program, and each test ctest runs alone, has its own). Without Xvfb every test fails, saying so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/setup/dialogs/dialog_fixture.h"
#include "tests/setup/dialogs/xvfb_display.h"

namespace {

class DisplayEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        display_ = std::make_unique<XvfbDisplay>();
        ASSERT_FALSE(display_->Name().empty()) << display_->Error();
        setenv("DISPLAY", display_->Name().c_str(), 1);
    }
    void TearDown() override { display_.reset(); }

  private:
    std::unique_ptr<XvfbDisplay> display_;
};

}  // namespace

int main(int argc, char** argv) {
    // The toolkit on its own: no accessibility bus, no desktop settings, no virtual file systems.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("GIO_USE_VFS", "local", 1);
    setenv("GDK_BACKEND", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    if (argc >= 2 && argv[1] == std::string(kDisplayLostChild)) return RunDisplayLostChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);
    return RUN_ALL_TESTS();
}
