/*
 * Scans the host's null-terminated feature array for a matching URI, tolerating a null array and
 * entries without a URI.
 */
#include "lv2/Lv2Features.h"

#include <cstring>

const void* findLv2Feature(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        if ((*f)->URI != nullptr && std::strcmp((*f)->URI, uri) == 0) {
            return (*f)->data;
        }
    }
    return nullptr;
}
