/* The time-overlay clip: a source clip made from the source-clip asset
 * "time-overlay", whose video draws its running time over a test picture
 * and whose audio is a test tone. */
#include "vok-time-overlay-clip.h"
#include "vok-asset.h"

/**
 * vok_source_clip_new_time_overlay:
 *
 * Makes a clip from the "time-overlay" asset of #VOKSourceClip.  Its
 * children properties include the overlay's "font-desc", the picture's
 * "posx", "posy" and "alpha" and the tone's "freq".
 *
 * Returns: (transfer floating) (nullable): a new clip; NULL when the asset
 * gives none.
 */
VOKSourceClip *
vok_source_clip_new_time_overlay (void)
{
  VOKAsset *asset = vok_asset_request (VOK_TYPE_SOURCE_CLIP, "time-overlay", NULL);
  if (!asset)
    return NULL;
  GObject *clip = vok_asset_extract (asset, NULL);
  gst_object_unref (asset);
  return clip ? VOK_SOURCE_CLIP (clip) : NULL;
}
