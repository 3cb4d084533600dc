// Reading a picture or animation by name from the packages first and from the
// loose file second.
#pragma once

#include "engine/ZipPackage.h"

// Calls fromPackage(file) with the package file positioned at the entry when a
// package of the manager (none: no packages) holds the name, else fromDisk(). The manager's lock is held from the
// look-up to the last read: the package's file position is shared with every
// other reader, the background loader's included.
template <class FromPackage, class FromDisk>
BOOL ReadFromPackageOrDisk(CZipPackageMgr* manager, const char* name, FromPackage fromPackage, FromDisk fromDisk) {
  if (manager) {
    auto lock = manager->Lock();
    if (CFile* entry = manager->SeekToEntry(name)) return fromPackage(entry);
  }
  return fromDisk();
}
