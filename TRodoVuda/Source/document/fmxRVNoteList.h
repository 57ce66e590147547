// The owner of a page's list of printed notes while the page is paginated.
//
// Pagination collects the printable note documents referenced on a page (or on the part of a
// page that a table cell fills) in a list that is made when the first note is reserved and
// deleted when the last one is given back. The list travels down through the draw items that
// split across pages (SplitAt of fmxDLines, the page operations of fmxRVMultiImagePrint, the
// printed tables) and ends in the page record that keeps it, or is dropped with the pass.
// TRVNoteListOwner is the one holder of that list on the way: move-only, it deletes what it
// holds, and the list leaves it only as a unique_ptr. The printing units read the list as their
// own list class through As; a list of another class that a nested draw item made is taken
// over there (its entries move into a list of the asked class), never lost.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "rtl/Classes.h"

class TRVNoteListOwner {
public:
    TRVNoteListOwner() = default;
    TRVNoteListOwner(TRVNoteListOwner&&) noexcept = default;
    TRVNoteListOwner& operator=(TRVNoteListOwner&&) noexcept = default;
    TRVNoteListOwner(const TRVNoteListOwner&) = delete;
    TRVNoteListOwner& operator=(const TRVNoteListOwner&) = delete;
    ~TRVNoteListOwner() = default;

    // Whether a list is held (a page with at least one reserved note).
    explicit operator bool() const { return FList != nullptr; }
    // The list as the list base class; nullptr when none.
    rtl::TList* Get() const { return FList.get(); }
    rtl::TList* operator->() const { return FList.get(); }

    // The list as class L; nullptr when none. A list of another class is taken over first.
    template <class L>
    L* As() {
        static_assert(std::is_base_of_v<rtl::TList, L>);
        if (!FList) return nullptr;
        if (auto* typed = dynamic_cast<L*>(FList.get())) return typed;
        auto other = std::make_unique<L>();
        for (Integer k = 0; k < FList->Count(); ++k) other->Add(FList->Get(k));
        L* result = other.get();
        FList = std::move(other);
        return result;
    }
    // The list as class L, made empty when none is held; Made (when given) tells whether it was
    // made now (the caller reserves the separator above a page's notes once, with the list).
    template <class L>
    L* Make(bool* Made = nullptr) {
        const bool make = !FList;
        if (make) FList = std::make_unique<L>();
        if (Made) *Made = make;
        return As<L>();
    }
    // Hands the list over as class L (taken over as in As); the owner is left empty.
    template <class L>
    std::unique_ptr<L> Release() {
        if (!As<L>()) return nullptr;
        return std::unique_ptr<L>(static_cast<L*>(FList.release()));
    }
    // Deletes the list.
    void Reset() { FList.reset(); }

private:
    std::unique_ptr<rtl::TList> FList;
};
