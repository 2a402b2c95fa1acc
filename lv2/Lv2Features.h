#pragma once
// The data of the host's feature with this URI, or null when the host offers none.
#include <lv2/core/lv2.h>

const void* findLv2Feature(const LV2_Feature* const* features, const char* uri);
