/*
 * Implements a COM IDropTarget that turns every drop away. QueryInterface hands out the same
 * interface pointer for IUnknown and IDropTarget. References are counted with interlocked
 * operations, and the object deletes itself when the count reaches zero. Each drag callback
 * reports DROPEFFECT_NONE without reading the data, keys or point.
 */
#include "platform/win32/Win32DropTarget.h"

namespace platform {

HRESULT STDMETHODCALLTYPE Win32DropTarget::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Win32DropTarget::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE Win32DropTarget::Release() {
    // The count starts at 1 for the creator. The decremented value is kept in a local, so nothing
    // of the object is read after delete.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE Win32DropTarget::DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) {
    if (effect != nullptr)
        *effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Win32DropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    if (effect != nullptr)
        *effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Win32DropTarget::DragLeave() {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Win32DropTarget::Drop(IDataObject*, DWORD, POINTL, DWORD* effect) {
    if (effect != nullptr)
        *effect = DROPEFFECT_NONE;
    return S_OK;
}

}  // namespace platform
