#pragma once
// A display holding a list of text entries that it offers in the platform's
// popup menu, recording the chosen index. Entry texts carry a small
// vocabulary: "-" is a separator, "-G" greys an entry, "-T" makes it a title,
// "-M" marks a submenu. Every entry, separators included, has an index.
#include <cstdint>
#include <memory>

#include "gui/CParamDisplay.h"

namespace platform {
class PopupMenu;
}
class COptionMenuScheme;

class COptionMenu : public CParamDisplay {
public:
    static constexpr std::int32_t kMaxEntries = 1024;
    // Each entry's text buffer; texts keep at most kEntryLength - 1 characters.
    static constexpr std::int32_t kEntryLength = 256;

    COptionMenu(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background = nullptr,
                CBitmap* bgWhenClick = nullptr, std::int32_t style = 0);
    ~COptionMenu() override;
    COptionMenu(const COptionMenu&) = delete;
    COptionMenu& operator=(const COptionMenu&) = delete;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, std::int32_t buttons = -1) override;
    void looseFocus(CDrawContext* context = nullptr) override;
    // Shows the popup and waits until it closes.
    void takeFocus(CDrawContext* context = nullptr) override;
    void setValue(float val) override;
    bool isTypeOf(const char* name) const override;

    // index -1 appends; returns false at kMaxEntries or when memory runs out.
    virtual bool addEntry(const char* txt, std::int32_t index = -1);
    virtual bool addEntry(COptionMenu* subMenu, const char* txt);
    // txt, when given, must hold kEntryLength characters.
    virtual std::int32_t getCurrent(char* txt = nullptr, bool countSeparator = true) const;
    virtual bool setCurrent(std::int32_t index, bool countSeparator = true);
    virtual bool getEntry(std::int32_t index, char* txt) const;
    virtual bool setEntry(std::int32_t index, const char* txt);
    virtual bool removeEntry(std::int32_t index);
    virtual bool removeAllEntry();
    virtual std::int32_t getNbEntries() const { return nbEntries; }
    virtual std::int32_t getIndex(const char* txt) const;
    virtual bool checkEntry(std::int32_t index, bool state);
    virtual bool checkEntryAlone(std::int32_t index);
    virtual bool isCheckEntry(std::int32_t index) const;
    virtual void setNbItemsPerColumn(std::int32_t val) { nbItemsPerColumn = val; }
    virtual std::int32_t getNbItemsPerColumn() const { return nbItemsPerColumn; }
    virtual COptionMenuScheme* getScheme() const { return scheme; }
    virtual void setPrefixNumbers(std::int32_t val) { prefixNumbers = val; }

    std::int32_t getLastResult() const { return lastResult; }
    COptionMenu* getLastItemMenu(std::int32_t& idxInMenu) const;
    COptionMenu* getSubMenu(std::int32_t index) const;

    // Index chosen in the last popup, -1 when it was dismissed.
    std::int32_t lastResult;

protected:
    struct BuiltMenu;
    std::unique_ptr<platform::PopupMenu> appendItems(std::int32_t& idOffset, BuiltMenu* built);
    void removeItems();
    bool growEntries();
    const char* displayedText() const;

    platform::PopupMenu* nativeMenu;
    char** entries;
    COptionMenu** subMenus;
    std::uint8_t* checkFlags;
    std::int32_t nbEntries;
    std::int32_t nbSubMenus;
    std::int32_t currentIndex;
    CBitmap* bgWhenClick;
    std::int32_t lastButton;
    std::int32_t nbItemsPerColumn;
    std::int32_t nbAllocated;
    std::int32_t nbSubMenuAllocated;
    std::int32_t prefixNumbers;
    COptionMenu* lastMenu;
    COptionMenuScheme* scheme;
};
