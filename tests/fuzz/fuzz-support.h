/* What every fuzz target shares: GStreamer set up without plug-ins (the
 * texts need none) or with this build's (the project loader), GLib warnings and criticals fatal so that libFuzzer
 * reports them, and a check that accepted texts read back as themselves. */
#ifndef VOK_FUZZ_SUPPORT_H
#define VOK_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

void fuzz_init_gstreamer (void);

/* Plug-ins from @plugin_path and the system, registered in @registry: the
 * registry is scanned in this process, whose plug-ins carry the sanitizers. */
void fuzz_init_gstreamer_with_plugins (const char *plugin_path, const char *registry);

/* The input as a C string: libFuzzer's data has no NUL at its end. */
std::string fuzz_input_text (const uint8_t *data, size_t size);

/* Aborts, naming both texts, when a text written again differs. */
void fuzz_expect_same_text (const std::string &first, const std::string &second);

#endif /* VOK_FUZZ_SUPPORT_H */
