/* Every metadata unit test runs with GStreamer and the library initialised,
 * and with GLib warnings and criticals fatal: refusing malformed input must
 * never warn. */
#include <gtest/gtest.h>
#include <vok/vok.h>

namespace {

class GstEnvironment : public ::testing::Environment {
 public:
  void SetUp () override
  {
    g_log_set_always_fatal ((GLogLevelFlags) (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL));
    gst_init (NULL, NULL);
    ASSERT_TRUE (vok_init ());
    /* Texts name the marker-list type before any list exists. */
    g_type_ensure (VOK_TYPE_MARKER_LIST);
  }

  void TearDown () override { vok_deinit (); }
};

[[maybe_unused]] const auto *const environment = ::testing::AddGlobalTestEnvironment (new GstEnvironment);

} // namespace
