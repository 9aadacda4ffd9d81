/* vok: the editing library's umbrella header. */
#ifndef VOK_H
#define VOK_H

#include <vok/vok-types.h>
#include <vok/vok-init.h>

#endif /* VOK_H */
