// What the TGL and FLK animation widgets share over the frame-sequence base: a
// frame store (TGL or FLK), owned or shown for someone else, which gives the
// frame count, the frame size and the opaque bounds, and the steps of loading
// and attaching one.
#pragma once

#include <memory>
#include <string>

#include "engine/DirtyRect.h"
#include "engine/FileName.h"
#include "engine/ImageList.h"

template <class Store>
class C_FrameStoreList : public C_ImageList {
 public:
  ~C_FrameStoreList() override { DropData(); }

  int GetFrameCount() override { return m_pData ? m_pData->GetFrameCount() : 0; }
  int GetFrameWidth() override { return m_pData ? m_pData->GetWidth() : 0; }
  int GetFrameHeight() override { return m_pData ? m_pData->GetHeight() : 0; }
  // The store's bounds; an empty rectangle and 0 without a store.
  BOOL GetFrameRect(RECT* rc) override {
    if (rc == nullptr) return m_pData != nullptr;
    if (m_pData == nullptr) {
      SetRectEmpty(rc);
      return 0;
    }
    *rc = m_pData->GetBounds();
    return 1;
  }

  // Shows a store loaded elsewhere; 0 for none.
  BOOL AttachData(Store* store, BOOL bOwned) {
    if (store == nullptr) return 0;
    m_bCreated = 0;
    m_rcArea = g_rcScreen;
    if (store != m_pData) DropData();
    m_pData = store;
    m_strFile.clear();
    m_bOwned = bOwned;
    SetUpFromData();
    Invalidate();
    return 1;
  }
  void MirrorFrames() {
    if (m_pData) m_pData->MirrorX();
  }
  void FlipFrames() {
    if (m_pData) m_pData->FlipY();
  }

  Store* GetData() const { return m_pData; }
  BOOL IsOwned() const { return m_bOwned; }

 protected:
  bool HasFrames() const { return m_bCreated && m_pData != nullptr; }

  void DropData() {
    if (m_bOwned) delete m_pData;
    m_pData = nullptr;
  }

  // A load of the name already shown reads nothing: it mirrors the frames in place
  // when the mirror flag differs. True when that was the case.
  bool ReuseLoaded(const char* name, BOOL bMirror) {
    if (!HasFrames() || !SameNameNoCase(name, m_strFile)) return false;
    if ((bMirror != 0) != (m_bMirrored != 0)) m_pData->MirrorX();
    m_bMirrored = bMirror;
    return true;
  }

  // The steps of a load on the widget around read(), which gives the frames read
  // for the name (null when no file loads): reading touches no widget, so it may
  // have been done on another thread beforehand. The play stops; a name already
  // shown is reused (read() is not called); a name the store does not take changes
  // nothing; else the name is kept, nothing is shown, the area is the screen and
  // the frames read replace the old store.
  template <class Read>
  BOOL LoadFrames(const char* name, BOOL bMirror, bool bTakesName, Read read) {
    this->Stop();
    if (name == nullptr) return 0;
    if (ReuseLoaded(name, bMirror)) return 1;
    if (!bTakesName) return 0;
    m_strFile = name;
    m_bCreated = 0;
    m_rcArea = g_rcScreen;
    DropData();
    std::unique_ptr<Store> frames = read();
    m_bMirrored = bMirror;
    if (!frames) return 0;
    m_pData = frames.release();
    m_bOwned = 1;
    SetUpFromData();
    return 1;
  }

  // After a load or an attach: the frames are shown from the first. The loaded
  // flag comes last: the background loader's worker loads widgets that another
  // thread shows as soon as it sees the flag, with the frames and size set.
  void SetUpFromData() {
    SetUpFrames(static_cast<unsigned>(m_pData->GetFrameDelay()), m_pData->GetFrameCount(), m_pData->GetWidth(),
                m_pData->GetHeight());
    m_bCreated.store(1, std::memory_order_release);
  }

  Store* m_pData = nullptr;
  BOOL m_bOwned = 1;
};
