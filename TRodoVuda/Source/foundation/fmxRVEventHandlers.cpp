/*
 * Keeps one notification handler per component and calls them from the last to the first. Find
 * serves both registration and removal, and the depth counter that Execute raises tells
 * RVExecuteHandlerList whether a list that its handlers emptied may be freed yet.
 */
#include "foundation/fmxRVEventHandlers.h"

void TRVEventHandlerList::RegisterHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    Integer i = Find(Component);
    if (i >= 0) {
        Items(i)->Event = std::move(Event);
        return;
    }
    auto item = std::make_unique<TRVEventHandlerItem>();
    item->Component = Component;
    item->Event = std::move(Event);
    Add(item.get());
    // Ownership is given up only after Add has returned, so an exception from Add still frees the
    // item.
    item.release();
}

void TRVEventHandlerList::UnregisterHandler(rtl::TComponent* Component) {
    Integer i = Find(Component);
    if (i >= 0) Delete(i);
}

void TRVEventHandlerList::Execute(rtl::TObject* Sender) {
    struct TRunning {
        Integer& Depth;
        explicit TRunning(Integer& D) : Depth(D) { ++Depth; }
        ~TRunning() { --Depth; }
    } running{FExecuting};
    for (Integer i = Count() - 1; i >= 0; --i) {
        if (i >= Count()) continue;  // a handler removed items
        // A copy: the handler may unregister itself and so free its item.
        rtl::TNotifyEvent event = Items(i)->Event;
        if (event) event(Sender);
    }
}

void RVExecuteHandlerList(std::unique_ptr<TRVEventHandlerList>& List, rtl::TObject* Sender) {
    if (!List) return;
    List->Execute(Sender);
    // In a nested run Executing is still true here, so the outermost call frees the list.
    if (List && List->Count() == 0 && !List->Executing()) List.reset();
}

Integer TRVEventHandlerList::Find(const rtl::TComponent* Component) const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Component == Component) return i;
    return -1;
}
