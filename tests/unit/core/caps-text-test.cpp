// Caps texts of project files: what GStreamer writes for plain caps passes,
// what would make it warn or retry is refused.
#include "vok/core/caps-text.h"

#include <gtest/gtest.h>

using vok::core::check_caps_text;

TEST (CapsText, PlainCapsPass)
{
  for (const char *text : {"ANY", "EMPTY", "video/x-raw", "video/x-raw(ANY)", "application/ogg",
           "video/x-raw(memory:SystemMemory), width=(int)320, framerate=(fraction)30/1",
           "audio/x-raw, rate=(int)48000; audio/x-vorbis",
           "video/x-raw(memory:GLMemory, meta:GstVideoOverlayComposition)",
           "text/x-raw, format=(string)\"pango-markup\""})
    EXPECT_EQ (check_caps_text (text), std::nullopt) << text;
}

TEST (CapsText, WhatGStreamerWarnsAboutIsRefused)
{
  for (const char *text :
      {"video/x-raw(w-xNAY)", "video/x-raw(ANYq)", "video/x-raw(N Y)", "video/x-raw(ANY", "video/x-raw-yuv",
          "audio/x-raw; audio/x-raw-int", "video/x-raw, width=[ 1, 2 ]", "video/x-raw, format={ I420, YV12 }",
          "video/x-raw, c=(GstCaps)\"video/x-raw\"", "video/x-raw, width=320", "(("})
    EXPECT_NE (check_caps_text (text), std::nullopt) << text;
}
