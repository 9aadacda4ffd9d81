/* Keys from the controlling terminal: raw mode while a key handler is set,
 * a main-loop watch on standard input that hands each read to the handler,
 * and the terminal's own settings back when the handler is removed. */
#include "vok-launcher-kb.h"
#include "utils.h"

#include <stdio.h>
#include <termios.h>
#include <unistd.h>

#undef G_LOG_DOMAIN
#define G_LOG_DOMAIN "vok-launch-1.0"

static guint io_watch_id;            /* the standard-input watch, 0 when none */
static gboolean term_settings_saved; /* term_settings holds the terminal's own */
static struct termios term_settings; /* the settings found before raw mode */
static GstPlayKbFunc kb_callback;    /* receives each read, or NULL */
static gpointer kb_callback_data;

/* Hang-up, an error or the end of input end the watch: a closed terminal
 * would otherwise wake the loop for ever. */
static gboolean
gst_play_kb_io_cb (GIOChannel *ioc, GIOCondition cond, gpointer user_data)
{
  if (!(cond & G_IO_IN)) {
    io_watch_id = 0;
    return G_SOURCE_REMOVE;
  }

  gchar buf[16] = {0};
  gsize read = 0;
  GIOStatus status = g_io_channel_read_chars (ioc, buf, sizeof (buf) - 1, &read, NULL);
  if (status == G_IO_STATUS_ERROR || status == G_IO_STATUS_EOF) {
    io_watch_id = 0;
    return G_SOURCE_REMOVE;
  }
  if (status == G_IO_STATUS_NORMAL && kb_callback)
    kb_callback (buf, kb_callback_data);
  return G_SOURCE_CONTINUE;
}

static void
restore_settings (void)
{
  if (tcsetattr (STDIN_FILENO, TCSAFLUSH, &term_settings) == 0)
    term_settings_saved = FALSE;
  else
    g_warning ("could not restore terminal attributes");
  setvbuf (stdin, NULL, _IOLBF, 0);
}

static gboolean
enter_raw_mode (void)
{
  if (tcgetattr (STDIN_FILENO, &term_settings) != 0) {
    g_warning ("could not save terminal attributes");
    return FALSE;
  }
  term_settings_saved = TRUE;

  struct termios raw = term_settings;
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr (STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
    g_warning ("Could not set terminal state");
    return FALSE;
  }
  setvbuf (stdin, NULL, _IONBF, 0);
  return TRUE;
}

gboolean
gst_play_kb_set_key_handler (GstPlayKbFunc kb_func, gpointer user_data)
{
  if (!isatty (STDIN_FILENO)) {
    GST_INFO ("stdin is not connected to a terminal");
    return FALSE;
  }

  if (io_watch_id > 0) {
    g_source_remove (io_watch_id);
    io_watch_id = 0;
  }

  if (!kb_func && term_settings_saved)
    restore_settings ();
  else if (kb_func && !term_settings_saved && !enter_raw_mode ())
    return FALSE;

  /* Keys are bytes, not text: escape sequences need not be UTF-8. */
  GIOChannel *ioc = g_io_channel_unix_new (STDIN_FILENO);
  g_io_channel_set_encoding (ioc, NULL, NULL);
  io_watch_id = g_io_add_watch_full (ioc, G_PRIORITY_DEFAULT,
      (GIOCondition) (G_IO_IN | G_IO_HUP | G_IO_ERR | G_IO_NVAL), gst_play_kb_io_cb, NULL, NULL);
  g_io_channel_unref (ioc);

  kb_callback = kb_func;
  kb_callback_data = user_data;
  return TRUE;
}
