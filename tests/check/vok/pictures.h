/* Pictures of what a vok pipeline shows, for tests that look at pixels. */
#ifndef VOK_TEST_PICTURES_H
#define VOK_TEST_PICTURES_H

#include "test-utils.h"

/* An RGB thumbnail's pixels, row by row. */
typedef struct {
  GstSample *sample;
  GstMapInfo map;
  gint stride;
} Picture;

/* The thumbnail @pipeline shows now, as a @width x @height RGB picture, mapped. */
Picture take_picture (VOKPipeline *pipeline, gint width, gint height);

/* Unmaps and frees what take_picture () gave. */
void release_picture (Picture *picture);

#endif /* VOK_TEST_PICTURES_H */
