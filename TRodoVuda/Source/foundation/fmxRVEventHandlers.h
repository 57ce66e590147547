// Multicast notification lists: one handler per registered component, all called on an event.
// The editor's root events use them (a change of the current text style, a caret move, ...).
// UI thread only; no lock.
#pragma once

#include "foundation/fmxRVClasses.h"
#include "rtl/Persistence.h"

class TRVEventHandlerItem : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVEventHandlerItem"; }
    rtl::TComponent* Component = nullptr;
    rtl::TNotifyEvent Event;
};

// Owns its items.
class TRVEventHandlerList : public TRVList {
public:
    String ClassName() const override { return u"TRVEventHandlerList"; }
    // Replaces the handler of Component when it has one here, else appends a new item.
    void RegisterHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event);
    // Removes and frees the item of Component, if any.
    void UnregisterHandler(rtl::TComponent* Component);
    // Calls every handler with Sender, from the last item to the first. A handler may register
    // or unregister handlers of this list meanwhile: items that have moved past the current
    // position are not called again.
    void Execute(rtl::TObject* Sender);
    // Whether Execute is running (also nested): the list must not be freed meanwhile, even
    // when a handler has emptied it.
    bool Executing() const { return FExecuting > 0; }
    // The index of the item of Component (first from the start), or -1.
    Integer Find(const rtl::TComponent* Component) const;
    TRVEventHandlerItem* Items(Integer Index) const { return static_cast<TRVEventHandlerItem*>(Get(Index)); }

private:
    Integer FExecuting = 0;
};

// Runs the handlers of a list that exists; a list that its handlers emptied is freed after the
// run, never during it.
void RVExecuteHandlerList(std::unique_ptr<TRVEventHandlerList>& List, rtl::TObject* Sender);
