/* vok: the editing library's umbrella header. */
#ifndef VOK_H
#define VOK_H

#include <vok/vok-types.h>
#include <vok/vok-init.h>
#include <vok/vok-timeline-element.h>
#include <vok/vok-container.h>
#include <vok/vok-clip.h>
#include <vok/vok-source-clip.h>
#include <vok/vok-test-clip.h>
#include <vok/vok-operation-clip.h>
#include <vok/vok-overlay-clip.h>
#include <vok/vok-base-effect-clip.h>
#include <vok/vok-effect-clip.h>
#include <vok/vok-group.h>
#include <vok/vok-track-element.h>
#include <vok/vok-source.h>
#include <vok/vok-video-source.h>
#include <vok/vok-video-test-source.h>
#include <vok/vok-audio-source.h>
#include <vok/vok-audio-test-source.h>
#include <vok/vok-operation.h>
#include <vok/vok-base-effect.h>
#include <vok/vok-effect.h>
#include <vok/vok-transition.h>
#include <vok/vok-video-transition.h>
#include <vok/vok-audio-transition.h>
#include <vok/vok-transition-clip.h>
#include <vok/vok-track.h>
#include <vok/vok-video-track.h>
#include <vok/vok-audio-track.h>
#include <vok/vok-layer.h>
#include <vok/vok-timeline.h>
#include <vok/vok-extractable.h>
#include <vok/vok-asset.h>
#include <vok/vok-project.h>
#include <vok/vok-pipeline.h>
#include <vok/vok-frame-composition-meta.h>
#include <vok/vok-frame-positioner.h>
#include <vok/vok-smart-adder.h>
#include <vok/vok-smart-mixer.h>
#include <vok/vok-screenshot.h>
#include <vok/vok-meta-container.h>
#include <vok/vok-marker.h>
#include <vok/vok-marker-list.h>

#endif /* VOK_H */
