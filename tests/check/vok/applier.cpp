/* The applier program: what a handler sees while a change of placement is
 * told.  Every notification of a change comes once, after the whole change
 * is on every object it touches: the other members of a group, the group's
 * extent, the clip's children and the layers.  Marker lists tell the clips
 * holding them of their changes, so snapping edits see every change of a
 * list, also one made after the previous snapping edit. */
#include "test-utils.h"

#include <string.h>

#include <vector>

/* What a handler of one clip's notifications found. */
typedef struct {
  VOKTimelineElement *other; /* another element moved by the same change */
  VOKTimelineElement *group;
  VOKTimelineElement *child; /* a track element of the clip */
  GstClockTime other_start, group_start, group_duration, child_start, child_duration;
  guint n_start, n_duration, n_inpoint, n_priority;
} Seen;

static void
on_notify (GObject *object, GParamSpec *pspec, Seen *seen)
{
  const gchar *name = g_param_spec_get_name (pspec);
  if (g_strcmp0 (name, "start") == 0)
    seen->n_start++;
  else if (g_strcmp0 (name, "duration") == 0)
    seen->n_duration++;
  else if (g_strcmp0 (name, "in-point") == 0 || g_strcmp0 (name, "inpoint") == 0)
    seen->n_inpoint++;
  else if (g_strcmp0 (name, "priority") == 0)
    seen->n_priority++;
  else
    return;
  seen->other_start = seen->other->start;
  seen->group_start = seen->group->start;
  seen->group_duration = seen->group->duration;
  seen->child_start = seen->child->start;
  seen->child_duration = seen->child->duration;
}

static VOKTimelineElement *
first_child (VOKClip *clip)
{
  return VOK_TIMELINE_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
}

GST_START_TEST (test_notifications_see_the_whole_change)
{
  VOKTimeline *timeline;
  VOKLayer *layer, *layer1;
  VOKAsset *asset;
  VOKClip *clip, *clip1;
  VOKContainer *group;
  GList *clips;
  Seen seen = {0};

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  layer1 = vok_timeline_append_layer (timeline);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  clip = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  clip1 = vok_layer_add_asset (layer1, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  clips = g_list_append (g_list_append (NULL, clip), clip1);
  group = vok_container_group (clips);
  g_list_free (clips);
  fail_unless (VOK_IS_GROUP (group));

  seen.other = VOK_TIMELINE_ELEMENT (clip1);
  seen.group = VOK_TIMELINE_ELEMENT (group);
  seen.child = first_child (clip);
  g_signal_connect (clip, "notify", G_CALLBACK (on_notify), &seen);

  /* A member's start moves the group: when the clip tells its new start the
   * other member, the group and the clip's children have moved too. */
  fail_unless (vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (clip), 5));
  fail_unless_equals_int (seen.n_start, 1);
  fail_unless_equals_uint64 (seen.other_start, 25);
  fail_unless_equals_uint64 (seen.group_start, 5);
  fail_unless_equals_uint64 (seen.child_start, 5);

  /* A start trim changes start, in-point and duration: one notification of
   * each, with the child and the group's extent already whole. */
  memset (&seen.n_start, 0, 4 * sizeof (guint));
  fail_unless (vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (clip), 7));
  fail_unless_equals_int (seen.n_start, 1);
  fail_unless_equals_int (seen.n_inpoint, 1);
  fail_unless_equals_int (seen.n_duration, 1);
  fail_unless_equals_uint64 (seen.child_start, 7);
  fail_unless_equals_uint64 (seen.child_duration, 8);
  fail_unless_equals_uint64 (seen.group_start, 7);
  fail_unless_equals_uint64 (seen.group_duration, 28);

  /* A refused change tells nothing. */
  memset (&seen.n_start, 0, 4 * sizeof (guint));
  vok_layer_add_asset (layer, asset, 40, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  fail_if (vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (clip), 40));
  fail_unless_equals_int (seen.n_start + seen.n_inpoint + seen.n_duration + seen.n_priority, 0);
  require_element_times (clip, 7, 2, 8);

  g_signal_handlers_disconnect_by_data (clip, &seen);
  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

static void
on_clip_added (VOKLayer *layer, VOKClip *clip, gpointer moved_start)
{
  VOKLayer *now = vok_clip_get_layer (clip);
  fail_unless (now == layer, "clip-added comes after the clip has its layer");
  gst_object_unref (now);
  *(GstClockTime *) moved_start = VOK_TIMELINE_ELEMENT_START (clip);
}

GST_START_TEST (test_layer_signals_see_the_whole_move)
{
  VOKTimeline *timeline;
  VOKLayer *layer, *layer1;
  VOKAsset *asset;
  VOKClip *clip;
  GstClockTime start_seen = GST_CLOCK_TIME_NONE;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  layer1 = vok_timeline_append_layer (timeline);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  clip = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);

  g_signal_connect (layer1, "clip-added", G_CALLBACK (on_clip_added), &start_seen);
  fail_unless (vok_container_edit (VOK_CONTAINER (clip), NULL, 1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 30));
  fail_unless_equals_uint64 (start_seen, 30);
  fail_unless (vok_layer_is_empty (layer));

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

/* What a handler of "layer-added" found, and whether it takes the layer
 * away again. */
typedef struct {
  VOKClip *clip;
  gboolean take_away;
  guint n_added, n_clips;
  gboolean clip_in_it;
} NewLayerSeen;

static void
on_layer_added (VOKTimeline *timeline, VOKLayer *layer, NewLayerSeen *seen)
{
  seen->n_added++;
  GList *clips = vok_layer_get_clips (layer);
  seen->n_clips = g_list_length (clips);
  g_list_free_full (clips, gst_object_unref);
  VOKLayer *now = vok_clip_get_layer (seen->clip);
  seen->clip_in_it = now == layer;
  if (now)
    gst_object_unref (now);
  if (seen->take_away)
    fail_unless (vok_timeline_remove_layer (timeline, layer));
}

/* A move into layers that do not exist yet makes them; each is told once
 * the move is whole, so that its handler finds the clip in place and may
 * even take the layer away again. */
GST_START_TEST (test_new_layer_is_told_once_whole)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *other = vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  NewLayerSeen seen = {clip, FALSE, 0, 0, FALSE};
  g_signal_connect (timeline, "layer-added", G_CALLBACK (on_layer_added), &seen);

  fail_unless (vok_container_edit (VOK_CONTAINER (clip), NULL, 1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 5));
  fail_unless_equals_int (seen.n_added, 1);
  fail_unless_equals_int (seen.n_clips, 1);
  fail_unless (seen.clip_in_it);
  require_element_times (clip, 5, 0, 10);

  /* Two layers made by one move, the handler taking each away: the clip
   * goes with the one it landed in. */
  seen = {other, TRUE, 0, 0, FALSE};
  gst_object_ref (other);
  fail_unless (vok_container_edit (VOK_CONTAINER (other), NULL, 3, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 40));
  fail_unless_equals_int (seen.n_added, 2);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (other) == NULL);
  fail_unless_equals_int (g_list_length (timeline->layers), 2);
  fail_unless (vok_container_edit (VOK_CONTAINER (clip), NULL, 0, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 0));
  gst_object_unref (other);

  g_signal_handlers_disconnect_by_data (timeline, &seen);
  gst_object_unref (timeline);
  gst_object_unref (asset);
  vok_deinit ();
}
GST_END_TEST;

/* One content rule, in a timeline or not: no duration takes a clip past
 * its content and no in-point lies past it; a refusal tells nothing. */
GST_START_TEST (test_setters_keep_the_content_rule)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKAsset *asset;
  VOKClip *held, *alone;
  gint told = 0;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  held = vok_layer_add_asset (layer, asset, 0, 0, 5, VOK_TRACK_TYPE_UNKNOWN);
  alone = VOK_CLIP (vok_asset_extract (asset, NULL));
  gst_object_ref_sink (alone);

  VOKClip *clips[] = {held, alone};
  for (VOKClip *clip : clips) {
    VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (clip);
    require_set_ok (max_duration, element, 10);
    require_set_ok (duration, element, 10);
    g_signal_connect (clip, "notify", G_CALLBACK (count_notify), &told);
    require_set_refused (duration, element, 11);
    require_set_refused (inpoint, element, 11);
    fail_unless_equals_int (told, 0);
    g_signal_handlers_disconnect_by_data (clip, &told);
    require_element_times_max (element, 0, 0, 10, 10);
  }

  gst_object_unref (alone);
  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

/* Where a snapping edit puts a 10 long clip asked to start at @position. */
static GstClockTime
snapped_start (VOKClip *clip, guint64 position)
{
  fail_unless (vok_container_edit (VOK_CONTAINER (clip), NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, position));
  return VOK_TIMELINE_ELEMENT_START (clip);
}

GST_START_TEST (test_snapping_follows_marker_list_changes)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ()));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  VOKClip *marked = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *other = vok_layer_add_asset (layer, asset, 1000, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *moved = vok_layer_add_asset (layer, asset, 200, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  VOKMetaContainer *child = VOK_META_CONTAINER (first_child (marked));
  VOKMetaContainer *other_child = VOK_META_CONTAINER (first_child (other));
  g_object_set (timeline, "snapping-distance", (guint64) 3, NULL);

  VOKMarkerList *list = vok_marker_list_new ();
  g_object_set (list, "flags", VOK_MARKER_FLAG_SNAPPABLE, NULL);
  VOKMarker *marker = vok_marker_list_add (list, 50);
  fail_unless (vok_meta_container_set_marker_list (child, "cues", list));
  fail_unless_equals_uint64 (snapped_start (moved, 52), 50);

  /* Markers added, moved and removed after a snapping edit. */
  VOKMarker *added = vok_marker_list_add (list, 80);
  fail_unless_equals_uint64 (snapped_start (moved, 82), 80);
  fail_unless (vok_marker_list_move (list, marker, 130));
  fail_unless_equals_uint64 (snapped_start (moved, 52), 52);
  fail_unless_equals_uint64 (snapped_start (moved, 132), 130);
  fail_unless (vok_marker_list_remove (list, added));
  fail_unless_equals_uint64 (snapped_start (moved, 82), 82);

  /* The flags. */
  g_object_set (list, "flags", VOK_MARKER_FLAG_NONE, NULL);
  fail_unless_equals_uint64 (snapped_start (moved, 132), 132);
  g_object_set (list, "flags", VOK_MARKER_FLAG_SNAPPABLE, NULL);
  fail_unless_equals_uint64 (snapped_start (moved, 128), 130);

  /* One list in two clips, and under two keys of one: each holder follows
   * it until it lets it go. */
  fail_unless (vok_meta_container_set_marker_list (other_child, "cues", list));
  fail_unless (vok_meta_container_set_marker_list (child, "more-cues", list));
  fail_unless_equals_uint64 (snapped_start (moved, 1128), 1130);
  fail_unless (vok_meta_container_set_string (child, "cues", "none"));
  fail_unless (vok_marker_list_move (list, marker, 150));
  fail_unless_equals_uint64 (snapped_start (moved, 148), 150);
  fail_unless_equals_uint64 (snapped_start (moved, 1148), 1150);
  fail_unless (vok_meta_container_set_meta (child, "more-cues", NULL));
  fail_unless_equals_uint64 (snapped_start (moved, 152), 152);
  fail_unless_equals_uint64 (snapped_start (moved, 1152), 1150);

  /* A list outliving the clip holding it. */
  fail_unless (vok_layer_remove_clip (layer, other));
  fail_unless (vok_marker_list_move (list, marker, 170));
  fail_unless_equals_uint64 (snapped_start (moved, 172), 172);

  g_object_unref (list);
  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

/* What a handler of a track element's move into a track found. */
typedef struct {
  VOKClip *clip;
  VOKTrack *track;
  guint n_track, n_added, n_limit;
  gboolean listed;
  GstClockTime limit;
} TrackSeen;

static void
look_at_track_entry (VOKTrackElement *element, TrackSeen *seen)
{
  GList *elements = vok_track_get_elements (seen->track);
  seen->listed = g_list_find (elements, element) != NULL;
  g_list_free_full (elements, gst_object_unref);
  seen->limit = vok_clip_get_duration_limit (seen->clip);
}

static void
on_track_notify (VOKTrackElement *element, GParamSpec *pspec, TrackSeen *seen)
{
  seen->n_track++;
  look_at_track_entry (element, seen);
}

static void
on_track_element_added (VOKTrack *track, VOKTrackElement *element, TrackSeen *seen)
{
  seen->n_added++;
  fail_unless_equals_int (seen->n_track, 1);
}

static void
on_limit_notify (VOKClip *clip, GParamSpec *pspec, TrackSeen *seen)
{
  seen->n_limit++;
}

/* A track element entering a track of a held clip is a change of the clip:
 * once "track" is told, the track lists the element and the clip's
 * duration limit counts it; the track's signal follows.  A source that would break the overlap rule
 * stays out and nothing is told. */
GST_START_TEST (test_track_membership_is_told_once_whole)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKAsset *asset;
  VOKClip *clip, *other;
  VOKTrack *video, *audio;
  GError *error = NULL;
  TrackSeen seen = {0};

  vok_init ();

  timeline = vok_timeline_new ();
  video = VOK_TRACK (vok_video_track_new ());
  audio = VOK_TRACK (vok_audio_track_new ());
  fail_unless (vok_timeline_add_track (timeline, video));
  fail_unless (vok_timeline_add_track (timeline, audio));
  layer = vok_timeline_append_layer (timeline);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  clip = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  other = vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (vok_timeline_element_set_max_duration (VOK_TIMELINE_ELEMENT (clip), 30));

  /* Only the video child counts for the limit. */
  VOKTrackElement *sound = vok_clip_find_track_element (clip, audio, G_TYPE_NONE);
  VOKTrackElement *picture = vok_clip_find_track_element (clip, video, G_TYPE_NONE);
  fail_unless (vok_track_element_set_active (sound, FALSE));
  fail_unless (vok_track_remove_element (video, picture));
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), GST_CLOCK_TIME_NONE);

  seen.clip = clip;
  seen.track = video;
  g_signal_connect (picture, "notify::track", G_CALLBACK (on_track_notify), &seen);
  g_signal_connect (video, "track-element-added", G_CALLBACK (on_track_element_added), &seen);
  g_signal_connect (clip, "notify::duration-limit", G_CALLBACK (on_limit_notify), &seen);
  fail_unless (vok_track_add_element (video, picture));
  fail_unless_equals_int (seen.n_track, 1);
  fail_unless_equals_int (seen.n_added, 1);
  fail_unless_equals_int (seen.n_limit, 1);
  fail_unless (seen.listed);
  fail_unless_equals_uint64 (seen.limit, 30);

  /* The other clip without sources in tracks moves onto the first; its
   * video source may not come back there. */
  VOKTrackElement *other_sound = vok_clip_find_track_element (other, audio, G_TYPE_NONE);
  VOKTrackElement *other_picture = vok_clip_find_track_element (other, video, G_TYPE_NONE);
  fail_unless (vok_track_remove_element (audio, other_sound));
  fail_unless (vok_track_remove_element (video, other_picture));
  fail_unless (vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (other), 0));
  memset (&seen, 0, sizeof (seen));
  seen.clip = other;
  seen.track = video;
  g_signal_connect (other_picture, "notify::track", G_CALLBACK (on_track_notify), &seen);
  fail_if (vok_track_add_element_full (video, other_picture, &error));
  fail_unless (g_error_matches (error, VOK_ERROR, VOK_ERROR_INVALID_OVERLAP_IN_TRACK));
  fail_unless (strstr (error->message, VOK_TIMELINE_ELEMENT_NAME (other)) != NULL, "%s", error->message);
  g_clear_error (&error);
  fail_unless_equals_int (seen.n_track + seen.n_added, 0);
  fail_unless (vok_track_element_get_track (other_picture) == NULL);

  g_signal_handlers_disconnect_by_data (picture, &seen);
  g_signal_handlers_disconnect_by_data (other_picture, &seen);
  g_signal_handlers_disconnect_by_data (video, &seen);
  g_signal_handlers_disconnect_by_data (clip, &seen);
  gst_object_unref (sound);
  gst_object_unref (picture);
  gst_object_unref (other_sound);
  gst_object_unref (other_picture);
  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

/* What a handler of a group's notifications found. */
typedef struct {
  VOKTimelineElement *outer;
  guint n_start, n_duration;
  GstClockTime outer_duration;
} GroupSeen;

static void
on_group_notify (GObject *object, GParamSpec *pspec, GroupSeen *seen)
{
  if (g_str_equal (g_param_spec_get_name (pspec), "start"))
    seen->n_start++;
  else if (g_str_equal (g_param_spec_get_name (pspec), "duration"))
    seen->n_duration++;
  else
    return;
  seen->outer_duration = seen->outer->duration;
}

/* A clip joining or leaving a group inside another is one change: when the
 * inner group tells its new extent, the outer one has it too, and each
 * value is told once. */
GST_START_TEST (test_group_membership_is_told_once_whole)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKAsset *asset;
  VOKClip *a, *b, *c;
  GroupSeen seen = {0};

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  a = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  b = vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  c = vok_layer_add_asset (layer, asset, 40, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  GList *members = g_list_append (g_list_append (NULL, a), b);
  VOKContainer *inner = vok_container_group (members);
  g_list_free (members);
  members = g_list_append (NULL, inner);
  VOKContainer *outer = vok_container_group (members);
  g_list_free (members);
  fail_unless (VOK_IS_GROUP (inner) && VOK_IS_GROUP (outer));
  fail_unless_equals_uint64 (VOK_TIMELINE_ELEMENT_DURATION (outer), 30);

  seen.outer = VOK_TIMELINE_ELEMENT (outer);
  g_signal_connect (inner, "notify", G_CALLBACK (on_group_notify), &seen);
  fail_unless (vok_container_add (inner, VOK_TIMELINE_ELEMENT (c)));
  fail_unless_equals_int (seen.n_duration, 1);
  fail_unless_equals_int (seen.n_start, 0);
  fail_unless_equals_uint64 (seen.outer_duration, 50);

  memset (&seen.n_start, 0, 2 * sizeof (guint));
  fail_unless (vok_container_remove (inner, VOK_TIMELINE_ELEMENT (a)));
  fail_unless_equals_int (seen.n_start, 1);
  fail_unless_equals_int (seen.n_duration, 1);
  fail_unless_equals_uint64 (seen.outer_duration, 30);
  require_element_times (outer, 20, 0, 30);

  g_signal_handlers_disconnect_by_data (inner, &seen);
  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

/* A clip refused by a layer of another timeline stays where it was, in
 * its own layer and tracks. */
GST_START_TEST (test_refused_move_to_another_timeline_keeps_the_clip)
{
  VOKTimeline *timeline, *other_timeline;
  VOKLayer *layer, *other_layer;
  VOKAsset *asset;
  VOKClip *clip;
  GError *error = NULL;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  other_timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  other_layer = vok_timeline_append_layer (other_timeline);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  clip = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (vok_layer_add_asset (other_layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN) != NULL);

  fail_if (vok_clip_move_to_layer_full (clip, other_layer, &error));
  fail_unless (g_error_matches (error, VOK_ERROR, VOK_ERROR_INVALID_OVERLAP_IN_TRACK));
  g_clear_error (&error);
  VOKLayer *now = vok_clip_get_layer (clip);
  fail_unless (now == layer);
  gst_object_unref (now);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (clip) == timeline);
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    fail_unless (vok_track_get_timeline (vok_track_element_get_track (VOK_TRACK_ELEMENT (l->data))) == timeline);
  fail_unless_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (clip)), 2);

  gst_object_unref (timeline);
  gst_object_unref (other_timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

/* What an engine object was told, property by property. */
typedef struct {
  guint n_start, n_duration, n_inpoint, n_priority, n_active, n_stop;
} Told;

static void
on_engine_notify (GObject *object, GParamSpec *pspec, Told *told)
{
  const gchar *name = g_param_spec_get_name (pspec);
  guint *count = g_str_equal (name, "start") ? &told->n_start
      : g_str_equal (name, "duration")       ? &told->n_duration
      : g_str_equal (name, "inpoint")        ? &told->n_inpoint
      : g_str_equal (name, "priority")       ? &told->n_priority
      : g_str_equal (name, "active")         ? &told->n_active
      : g_str_equal (name, "stop")           ? &told->n_stop
                                             : NULL;
  if (count)
    (*count)++;
}

/* Each change reaches the engine object of every moved track element as
 * the values that changed, each told once, and the object then holds the
 * element's placement. */
GST_START_TEST (test_engine_objects_take_what_changed)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  fail_unless (vok_timeline_append_layer (timeline) != NULL);
  VOKAsset *asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *next = vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (clip && next);

  struct {
    const gchar *what;
    VOKEditMode mode;
    VOKEdge edge;
    gint64 layer;
    guint64 position;
    Told told; /* for each track element of @next */
  } edits[] = {
      {"a ripple", VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, -1, 5, {1, 0, 0, 0, 0, 1}},
      {"back again", VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, -1, 0, {1, 0, 0, 0, 0, 1}},
      {"an end trim", VOK_EDIT_MODE_TRIM, VOK_EDGE_END, -1, 35, {0, 1, 0, 0, 0, 1}},
      {"to the next layer", VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 1, 20, {0, 0, 0, 1, 0, 0}},
      {"a plain move within it", VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, -1, 40, {1, 0, 0, 0, 0, 1}},
  };
  for (const auto &edit : edits) {
    std::vector<Told> told (g_list_length (VOK_CONTAINER_CHILDREN (next)));
    std::vector<gulong> handlers;
    guint i = 0;
    for (GList *l = VOK_CONTAINER_CHILDREN (next); l; l = l->next, i++)
      handlers.push_back (g_signal_connect (vok_track_element_get_ruzobject (VOK_TRACK_ELEMENT (l->data)), "notify",
          G_CALLBACK (on_engine_notify), &told[i]));
    VOKTimelineElement *edited = VOK_TIMELINE_ELEMENT (edit.mode == VOK_EDIT_MODE_RIPPLE ? clip : next);
    fail_unless (vok_timeline_element_edit (edited, NULL, edit.layer, edit.mode, edit.edge, edit.position),
        "%s refused", edit.what);
    i = 0;
    for (GList *l = VOK_CONTAINER_CHILDREN (next); l; l = l->next, i++) {
      VOKTrackElement *element = VOK_TRACK_ELEMENT (l->data);
      GstElement *ruz = vok_track_element_get_ruzobject (element);
      g_signal_handler_disconnect (ruz, handlers[i]);
      fail_unless (memcmp (&told[i], &edit.told, sizeof (Told)) == 0,
          "%s: start %u, duration %u, inpoint %u, priority %u, active %u, stop %u", edit.what, told[i].n_start,
          told[i].n_duration, told[i].n_inpoint, told[i].n_priority, told[i].n_active, told[i].n_stop);
      VOKTimelineElement *e = VOK_TIMELINE_ELEMENT (element);
      require_ruz_object (ruz, e->start, (gint64) e->duration, e->inpoint, e->priority,
          vok_track_element_is_active (element));
    }
  }
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (next)), 1);
  /* The edited clip's engine objects, made only now, take where the edits
   * left it. */
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
    VOKTrackElement *element = VOK_TRACK_ELEMENT (l->data);
    VOKTimelineElement *e = VOK_TIMELINE_ELEMENT (element);
    require_ruz_object (vok_track_element_get_ruzobject (element), e->start, (gint64) e->duration, e->inpoint,
        e->priority, vok_track_element_is_active (element));
  }

  gst_object_unref (timeline);
  gst_object_unref (asset);
  vok_deinit ();
}
GST_END_TEST;

/* What a handler saw when the first moved layer told its new place. */
typedef struct {
  VOKLayer *other;           /* the layer that swaps places with it */
  VOKTimelineElement *group; /* a group of the layer's clips */
  VOKTimelineElement *child; /* a track element of the layer's last clip */
  guint n_layer, n_child;    /* notifications of the layer and of @child */
  guint other_priority, group_priority, child_priority;
} LayerSeen;

static void
on_layer_priority (GObject *object, GParamSpec *pspec, LayerSeen *seen)
{
  if (seen->n_layer++)
    return;
  seen->other_priority = vok_layer_get_priority (seen->other);
  seen->group_priority = seen->group->priority;
  seen->child_priority = seen->child->priority;
}

static void
on_child_priority (GObject *object, GParamSpec *pspec, LayerSeen *seen)
{
  seen->n_child++;
}

/* A layer moved in the stack is one change: when it tells its new place,
 * the layer it swapped with, its clips' track elements and the group of
 * its clips have theirs, and each is told once. */
GST_START_TEST (test_layer_priority_is_told_once_whole)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKLayer *other = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  VOKClip *a = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *b = vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  GList *members = g_list_append (g_list_append (NULL, a), b);
  VOKContainer *group = vok_container_group (members);
  g_list_free (members);
  fail_unless (VOK_IS_GROUP (group));
  fail_unless_equals_int (VOK_TIMELINE_ELEMENT_PRIORITY (group), 0);

  LayerSeen seen = {other, VOK_TIMELINE_ELEMENT (group), first_child (b)};
  guint child_before = seen.child->priority;
  g_signal_connect (layer, "notify::priority", G_CALLBACK (on_layer_priority), &seen);
  g_signal_connect (seen.child, "notify::priority", G_CALLBACK (on_child_priority), &seen);

  fail_unless (vok_timeline_move_layer (timeline, layer, 1));
  fail_unless_equals_int (vok_layer_get_priority (layer), 1);
  fail_unless_equals_int (seen.n_layer, 1);
  fail_unless_equals_int (seen.n_child, 1);
  fail_unless (seen.child->priority != child_before);
  fail_unless_equals_int (seen.other_priority, 0);
  fail_unless_equals_int (seen.group_priority, 1);
  fail_unless_equals_int (seen.child_priority, seen.child->priority);
  fail_unless_equals_int (VOK_TIMELINE_ELEMENT_PRIORITY (group), 1);
  GList *layers = vok_timeline_get_layers (timeline);
  fail_unless (layers->data == other);
  g_list_free_full (layers, gst_object_unref);

  g_signal_handlers_disconnect_by_data (layer, &seen);
  g_signal_handlers_disconnect_by_data (seen.child, &seen);
  gst_object_unref (timeline);
  gst_object_unref (asset);
  vok_deinit ();
}
GST_END_TEST;

/* What the tracks told while a clip's children left them. */
typedef struct {
  std::vector<VOKTrackElement *> leaving; /* the children that leave, borrowed */
  guint n_removed, n_still_placed;
} LeavingSeen;

static void
on_element_removed (VOKTrack *track, VOKTrackElement *element, LeavingSeen *seen)
{
  seen->n_removed++;
  for (VOKTrackElement *child : seen->leaving)
    seen->n_still_placed += vok_track_element_get_track (child) != NULL;
}

static VOKTrackElement *
child_of_type (VOKClip *clip, GType type, VOKTrackType track_type)
{
  GList *found = vok_clip_find_track_elements (clip, NULL, track_type, type);
  fail_unless_equals_int (g_list_length (found), 1);
  VOKTrackElement *child = VOK_TRACK_ELEMENT (found->data);
  g_list_free_full (found, gst_object_unref);
  return child;
}

/* Children leave their tracks as one change: a core child leaving its clip
 * takes the effect on it along, and a clip leaving its layer takes all its
 * children out; each track tells each removal once, when none of them is
 * in a track any more. */
GST_START_TEST (test_children_leave_their_tracks_once_whole)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  VOKClip *a = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *b = vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  for (VOKClip *clip : {a, b})
    fail_unless (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (vok_effect_new ("agingtv")), 0, NULL));

  VOKTrackElement *a_video = child_of_type (a, VOK_TYPE_VIDEO_SOURCE, VOK_TRACK_TYPE_VIDEO);
  VOKTrackElement *a_effect = child_of_type (a, VOK_TYPE_EFFECT, VOK_TRACK_TYPE_VIDEO);
  VOKTrack *video = vok_track_element_get_track (a_video), *audio = NULL;
  GList *tracks = vok_timeline_get_tracks (timeline);
  for (GList *l = tracks; l; l = l->next)
    if (l->data != video)
      audio = VOK_TRACK (l->data);
  fail_unless (video && audio);

  LeavingSeen seen;
  for (VOKTrack *track : {video, audio})
    g_signal_connect (track, "track-element-removed", G_CALLBACK (on_element_removed), &seen);

  seen = {{a_video, a_effect}, 0, 0};
  gst_object_ref (a_video);
  fail_unless (vok_container_remove (VOK_CONTAINER (a), VOK_TIMELINE_ELEMENT (a_video)));
  fail_unless_equals_int (seen.n_removed, 2);
  fail_unless_equals_int (seen.n_still_placed, 0);
  fail_unless (vok_timeline_element_get_parent (VOK_TIMELINE_ELEMENT (a_effect)) != NULL);
  gst_object_unref (a_video);

  gst_object_ref (b);
  seen = {{child_of_type (b, VOK_TYPE_VIDEO_SOURCE, VOK_TRACK_TYPE_VIDEO),
              child_of_type (b, VOK_TYPE_AUDIO_SOURCE, VOK_TRACK_TYPE_AUDIO),
              child_of_type (b, VOK_TYPE_EFFECT, VOK_TRACK_TYPE_VIDEO)},
      0, 0};
  fail_unless (vok_layer_remove_clip (layer, b));
  fail_unless_equals_int (seen.n_removed, 3);
  fail_unless_equals_int (seen.n_still_placed, 0);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (b) == NULL);
  gst_object_unref (b);

  for (VOKTrack *track : {video, audio})
    g_signal_handlers_disconnect_by_data (track, &seen);
  g_list_free_full (tracks, gst_object_unref);
  gst_object_unref (timeline);
  gst_object_unref (asset);
  vok_deinit ();
}
GST_END_TEST;

/* The core effect of an effect clip is its content, not an effect on it:
 * its track lets it go. */
GST_START_TEST (test_core_effect_leaves_its_track)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = VOK_CLIP (vok_effect_clip_new ("agingtv", NULL));
  vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (clip), 10);
  fail_unless (vok_layer_add_clip (layer, clip));
  VOKTrackElement *core = child_of_type (clip, VOK_TYPE_EFFECT, VOK_TRACK_TYPE_VIDEO);
  VOKTrack *track = vok_track_element_get_track (core);
  fail_unless (track != NULL);

  fail_unless (vok_track_remove_element (track, core));
  fail_unless (vok_track_element_get_track (core) == NULL);
  GList *elements = vok_track_get_elements (track);
  fail_unless (elements == NULL);

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

/* What a handler of a new child's "parent" found of the change. */
typedef struct {
  VOKTimelineElement *watched; /* the element whose extent the change sets */
  guint n_parent;
  GstClockTime start, duration;
} ParentSeen;

static void
on_parent (GObject *object, GParamSpec *pspec, ParentSeen *seen)
{
  seen->n_parent++;
  seen->start = seen->watched->start;
  seen->duration = seen->watched->duration;
}

/* What a handler of a new child's start found of its stacking. */
typedef struct {
  VOKContainer *clip;
  VOKTimelineElement *child;
  guint n_start, priority, height;
} StackSeen;

static void
on_child_start (GObject *object, GParamSpec *pspec, StackSeen *seen)
{
  seen->n_start++;
  seen->priority = seen->child->priority;
  seen->height = VOK_CONTAINER_HEIGHT (seen->clip);
}

/* A child joining or leaving a container is told its new parent once the
 * container has done its part: a group its new extent, a clip the child's
 * times and stacking. */
GST_START_TEST (test_parent_is_told_once_whole)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  VOKClip *a = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *b = vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  VOKContainer *group = VOK_CONTAINER (vok_group_new ());
  fail_unless (vok_container_add (group, VOK_TIMELINE_ELEMENT (a)));

  ParentSeen seen = {VOK_TIMELINE_ELEMENT (group)};
  g_signal_connect (b, "notify::parent", G_CALLBACK (on_parent), &seen);
  fail_unless (vok_container_add (group, VOK_TIMELINE_ELEMENT (b)));
  fail_unless_equals_int (seen.n_parent, 1);
  fail_unless_equals_uint64 (seen.duration, 30);
  fail_unless (vok_container_remove (group, VOK_TIMELINE_ELEMENT (b)));
  fail_unless_equals_int (seen.n_parent, 2);
  fail_unless_equals_uint64 (seen.duration, 10);
  g_signal_handlers_disconnect_by_data (b, &seen);

  /* A new child of a clip is told its times with its stacking and the
   * clip's new height in place, whether a plan of the timeline gives them
   * or the clip is in none. */
  VOKClip *alone = VOK_CLIP (g_object_ref_sink (vok_asset_extract (asset, NULL)));
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (alone), 20);
  vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (alone), 10);
  VOKClip *clips[] = {b, alone};
  for (VOKClip *clip : clips) {
    VOKTimelineElement *effect = VOK_TIMELINE_ELEMENT (vok_effect_new ("agingtv"));
    seen = {effect, 0, 0, 0};
    StackSeen stacked = {VOK_CONTAINER (clip), effect};
    g_signal_connect (effect, "notify::parent", G_CALLBACK (on_parent), &seen);
    g_signal_connect (effect, "notify::start", G_CALLBACK (on_child_start), &stacked);
    fail_unless (vok_container_add (VOK_CONTAINER (clip), effect));
    fail_unless_equals_int (seen.n_parent, 1);
    fail_unless_equals_uint64 (seen.start, 20);
    fail_unless_equals_uint64 (seen.duration, 10);
    fail_unless_equals_int (stacked.n_start, 1);
    fail_unless_equals_int (stacked.priority, effect->priority);
    fail_unless_equals_int (stacked.height, VOK_CONTAINER_HEIGHT (clip));
    fail_unless_equals_int (VOK_CONTAINER_HEIGHT (clip), 2);
    g_signal_handlers_disconnect_by_data (effect, &seen);
    g_signal_handlers_disconnect_by_data (effect, &stacked);
  }

  gst_object_unref (alone);
  gst_object_unref (timeline);
  gst_object_unref (asset);
  vok_deinit ();
}
GST_END_TEST;

/* A group never takes in a group that holds it, in a timeline (where its
 * model plans the membership) or outside one; the refusal changes
 * nothing and tells nothing. */
GST_START_TEST (test_membership_never_closes_a_loop)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);

  for (bool in_timeline : {true, false}) {
    VOKClip *clip = in_timeline ? vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN)
                                : VOK_CLIP (vok_asset_extract (asset, NULL));
    VOKContainer *inner = VOK_CONTAINER (g_object_ref_sink (vok_group_new ()));
    VOKContainer *outer = VOK_CONTAINER (g_object_ref_sink (vok_group_new ()));
    fail_unless (vok_container_add (inner, VOK_TIMELINE_ELEMENT (clip)));
    fail_unless (vok_container_add (outer, VOK_TIMELINE_ELEMENT (inner)));
    fail_unless ((VOK_TIMELINE_ELEMENT_TIMELINE (outer) == timeline) == in_timeline);

    gint told = 0;
    g_signal_connect (outer, "notify", G_CALLBACK (count_notify), &told);
    g_signal_connect (inner, "notify", G_CALLBACK (count_notify), &told);
    fail_if (vok_container_add (inner, VOK_TIMELINE_ELEMENT (outer)));
    fail_unless (VOK_TIMELINE_ELEMENT_PARENT (outer) == NULL);
    fail_unless (VOK_TIMELINE_ELEMENT_PARENT (inner) == VOK_TIMELINE_ELEMENT (outer));
    fail_unless_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (inner)), 1);
    fail_unless_equals_int (told, 0);
    g_signal_handlers_disconnect_by_data (outer, &told);
    g_signal_handlers_disconnect_by_data (inner, &told);

    if (!in_timeline)
      g_list_free_full (vok_container_ungroup (outer, TRUE), gst_object_unref);
    gst_object_unref (outer);
    gst_object_unref (inner);
  }

  gst_object_unref (timeline);
  gst_object_unref (asset);
  vok_deinit ();
}
GST_END_TEST;

/* What a handler of a clip's start found of the rest of the change. */
typedef struct {
  VOKTimelineElement *child, *group;
  guint n_start;
  GstClockTime child_start, group_start;
} WholeSeen;

static void
on_clip_start (GObject *object, GParamSpec *pspec, WholeSeen *seen)
{
  seen->n_start++;
  seen->child_start = seen->child->start;
  seen->group_start = seen->group->start;
}

/* Outside a timeline no plan makes a change, and still it is told once,
 * with the clip's children and its group already following it. */
GST_START_TEST (test_change_outside_a_timeline_is_told_whole)
{
  vok_init ();
  VOKAsset *asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  VOKClip *clip = VOK_CLIP (vok_asset_extract (asset, NULL));
  VOKTimelineElement *effect = VOK_TIMELINE_ELEMENT (vok_effect_new ("agingtv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), effect));
  VOKContainer *group = VOK_CONTAINER (g_object_ref_sink (vok_group_new ()));
  fail_unless (vok_container_add (group, VOK_TIMELINE_ELEMENT (clip)));

  WholeSeen seen = {effect, VOK_TIMELINE_ELEMENT (group)};
  g_signal_connect (clip, "notify::start", G_CALLBACK (on_clip_start), &seen);
  fail_unless (vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (clip), 50));
  fail_unless_equals_int (seen.n_start, 1);
  fail_unless_equals_uint64 (seen.child_start, 50);
  fail_unless_equals_uint64 (seen.group_start, 50);
  g_signal_handlers_disconnect_by_data (clip, &seen);

  g_list_free_full (vok_container_ungroup (group, FALSE), gst_object_unref);
  gst_object_unref (group);
  gst_object_unref (asset);
  vok_deinit ();
}
GST_END_TEST;

static gboolean
finds (VOKTimeline *timeline, gpointer element)
{
  VOKTimelineElement *found = vok_timeline_get_element (timeline, VOK_TIMELINE_ELEMENT_NAME (element));
  if (found)
    gst_object_unref (found);
  return found == element;
}

/* The timeline knows each element it holds by name, whichever way the
 * element came in (a layer, a track, a group) and until it leaves. */
GST_START_TEST (test_timeline_finds_what_it_holds)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  VOKClip *a = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *b = vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  GList *both = g_list_append (g_list_append (NULL, a), b);
  VOKContainer *group = vok_container_group (both);
  g_list_free (both);
  VOKTrackElement *child = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (a)->data);
  VOKTrack *track = vok_track_element_get_track (child);
  fail_unless (track != NULL);
  gst_object_ref (child);

  gpointer held[] = {a, b, group, child};
  for (gpointer element : held)
    fail_unless (finds (timeline, element), "%s not found", VOK_TIMELINE_ELEMENT_NAME (element));

  g_list_free_full (vok_container_ungroup (group, FALSE), gst_object_unref);
  fail_unless (vok_track_remove_element (track, child));
  fail_unless (vok_layer_remove_clip (layer, b));
  fail_unless (finds (timeline, a));
  fail_if (vok_timeline_get_element (timeline, VOK_TIMELINE_ELEMENT_NAME (child)));
  fail_if (vok_timeline_get_element (timeline, "no such element"));
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (child) == NULL);

  gst_object_unref (child);
  gst_object_unref (timeline);
  gst_object_unref (asset);
  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-applier");
  TCase *tc_chain = tcase_create ("applier");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_notifications_see_the_whole_change);
  tcase_add_test (tc_chain, test_layer_signals_see_the_whole_move);
  tcase_add_test (tc_chain, test_new_layer_is_told_once_whole);
  tcase_add_test (tc_chain, test_setters_keep_the_content_rule);
  tcase_add_test (tc_chain, test_snapping_follows_marker_list_changes);
  tcase_add_test (tc_chain, test_track_membership_is_told_once_whole);
  tcase_add_test (tc_chain, test_group_membership_is_told_once_whole);
  tcase_add_test (tc_chain, test_refused_move_to_another_timeline_keeps_the_clip);
  tcase_add_test (tc_chain, test_engine_objects_take_what_changed);
  tcase_add_test (tc_chain, test_layer_priority_is_told_once_whole);
  tcase_add_test (tc_chain, test_children_leave_their_tracks_once_whole);
  tcase_add_test (tc_chain, test_core_effect_leaves_its_track);
  tcase_add_test (tc_chain, test_parent_is_told_once_whole);
  tcase_add_test (tc_chain, test_membership_never_closes_a_loop);
  tcase_add_test (tc_chain, test_timeline_finds_what_it_holds);
  tcase_add_test (tc_chain, test_change_outside_a_timeline_is_told_whole);

  return gst_check_run_suite (s, "vok", "tests/check/vok/applier");
}
