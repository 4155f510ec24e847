// Clearing what an earlier installation of the family registered, before a new one writes
// anything.
#pragma once

namespace qz {

// Deletes, one item at a time, the file-type keys of the classes root, the same class keys
// under the current user's and the machine's SOFTWARE\Classes, the family's key of the
// current user and the mixer's autorun value. Each deletion removes a value of that path
// when there is one, else a key of that path without subkeys: extension keys go, keys that
// hold subkeys (the file types' own keys, the family's tree) stay with their contents.
void remove_previous_registrations();

}  // namespace qz
