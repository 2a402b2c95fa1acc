#pragma once
// The drop target a frame window carries while it accepts drag and drop. No
// view of the editor takes a drop, so every drag over the window is told
// "no effect" and a drop changes nothing.
#include <ole2.h>
#include <windows.h>

namespace platform {

// COM objects are destroyed by their own Release, never through the interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Win32DropTarget final : public IDropTarget {
public:
    Win32DropTarget() = default;
    ~Win32DropTarget() = default;
    Win32DropTarget(const Win32DropTarget&) = delete;
    Win32DropTarget& operator=(const Win32DropTarget&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

private:
    LONG references_ = 1;
};
#pragma GCC diagnostic pop

}  // namespace platform
