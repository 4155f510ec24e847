/*
 * Copies the embedded licence bytes unchanged into a text.
 */
#include "licence_text.h"

#include "blob_licence_text.h"

namespace qz {

Text licence_text() {
    auto bytes = blobs::licence_text();
    return Text(bytes.begin(), bytes.end());
}

}  // namespace qz
