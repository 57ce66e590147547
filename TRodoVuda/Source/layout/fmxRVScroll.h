// The scrolling shell of the viewer and editor controls. TRVScroller is a framework scroll box
// whose content holds one child, the document area, sized to the formatted document, so that the
// box's scroll bars, kinetic scrolling and mouse wheel scroll the document. The scroller adds
// scroll positions in document units, scroll events, keyboard scrolling, the chosen sub-document
// with its in-place editor (a table cell being edited), silent focusing and a gesture hook.
#pragma once

#include <functional>
#include <memory>

#include "fmx/ScrollBox.h"
#include "style/fmxRVStyle.h"

class TCustomRVData;
class TCustomRVFormattedData;
class TCustomRVItemInfo;
class TCustomRVControl;

// Called when a control is inserted into a document (the control of a control item).
using TRVControlEvent = std::function<void(TCustomRVControl* Sender, fmx::TControl* Control)>;

// The base of the document controls. Its virtual operations are the defaults for a host that has
// no multi-page editor wrapped around it.
class TCustomRVControl : public fmx::TCustomScrollBox {
public:
    String ClassName() const override { return u"TCustomRVControl"; }

    // The control that hosts the child controls of control items (the control itself).
    virtual fmx::TControl* GetParentForChildControls() { return this; }
    virtual TCustomRVControl* SRVGetActiveEditor(bool MainDoc) {
        (void)MainDoc;
        return nullptr;
    }
    virtual void RegisterSRVChangeActiveEditorHandler(rtl::TObject* Component, rtl::TNotifyEvent Event) {
        (void)Component; (void)Event;
    }
    virtual void UnregisterSRVChangeActiveEditorHandler(rtl::TObject* Component) { (void)Component; }
    virtual bool HasOwnerItemInMainDoc() { return false; }
    virtual TCustomRVControl* GetOwnerItemInMainDocEditor() { return SRVGetActiveEditor(true); }
    virtual void RegisterStyleTemplatesChangeHandler(rtl::TObject* Component, rtl::TNotifyEvent Event) {
        (void)Component; (void)Event;
    }
    virtual void UnregisterStyleTemplatesChangeHandler(rtl::TObject* Component) { (void)Component; }
    // Whether the host took the handler (it does not here).
    virtual bool SetInsertControlHandler(TRVControlEvent Event) {
        (void)Event;
        return false;
    }

    // The framework's screen-to-local and local-to-screen conversions.
    fmx::TPointF ScreenToClient(const fmx::TPointF& P) const { return ScreenToLocal(P); }
    fmx::TPointF ClientToScreen(const fmx::TPointF& P) const { return LocalToScreen(P); }
    // Repaints the control (OnlyInvalidate is not read).
    virtual void RepaintControl(bool OnlyInvalidate) {
        (void)OnlyInvalidate;
        Repaint();
    }
};

// The child control inside the scroll content whose size is the size of the formatted document.
// It is not hit-testable, not stored and locked; it shows what its parent's clip rectangle shows.
class TCustomRVDocumentArea : public fmx::TControl {
public:
    TCustomRVDocumentArea();
    String ClassName() const override { return u"TCustomRVDocumentArea"; }
    virtual void SetRVControl(TCustomRVControl* Value) { FRVControl = Value; }
    TCustomRVControl* RVControl() const { return FRVControl; }
    // The parent's clip rectangle (the local rectangle without a parent).
    fmx::TRectF GetClipRect() const override;
    // As tall and wide as a document gets.
    float MaxExtent() const override { return fmx::MaxScrollExtent; }

protected:
    TCustomRVControl* FRVControl = nullptr;
};

// Sets the small change of both scroll bars to 10 after every recalculation.
class TRVScrollCalculations : public fmx::TScrollCalculations {
public:
    using fmx::TScrollCalculations::TScrollCalculations;
    String ClassName() const override { return u"TRVScrollCalculations"; }
    void DoChanged() override;
};

class TRVScroller : public TCustomRVControl {
public:
    // A tab stop that can take the focus, style lookup "memostyle", keyboard scrolling on. The
    // document area is made by CreateDocumentArea when first asked for (DocumentArea), linked to
    // this control and placed in the scroll content: a constructor cannot reach a descendant's
    // override, so a descendant with its own area asks for it at the end of its constructor.
    TRVScroller();
    // Frees the document area, then the scroll box.
    ~TRVScroller() override;
    String ClassName() const override { return u"TRVScroller"; }

    // ---- fields
    // Arrow and page keys scroll.
    bool KeyboardScroll = true;
    // Used by descendants.
    Integer FScrollFactor = 1;
    fmx::TPointF FPanPoint;
    float FPanVPos = 0, FPanHPos = 0;
    rtl::TNotifyEvent FOnVScrolled, FOnHScrolled;

    // ---- properties
    // The child inside the scroll content (made on first use by CreateDocumentArea).
    TCustomRVDocumentArea* DocumentArea();
    float AreaWidth() { return DocumentArea()->Width(); }
    float AreaHeight() { return DocumentArea()->Height(); }
    // GetRVData of the chosen sub-document; null when none.
    TCustomRVData* ChosenRVData();
    TCustomRVItemInfo* ChosenItem() const { return FChosenItem; }
    TRVBiDiMode BiDiMode() const { return FBiDiMode; }
    bool NoVScroll() const { return FNoVScroll; }
    void SetNoVScroll(bool Value) { FNoVScroll = Value; }
    bool NoHScroll() const { return FNoHScroll; }
    void SetNoHScroll(bool Value) { FNoHScroll = Value; }
    // The vertical scroll bar's value; 0 without a bar. Writing goes through SetVPos (redraw).
    float VScrollPos() const;
    void SetVScrollPos(float Value) { SetVPos(Value, true); }
    float HScrollPos() const;
    // The bar's Max minus its viewport size; 0 without a bar.
    float VScrollMax() const;
    float HScrollMax() const;
    // The in-place editor: GetEditor of the chosen sub-document (null when none).
    rtl::TObject* InplaceEditor();
    const rtl::TNotifyEvent& OnVScrolled() const { return FOnVScrolled; }
    void SetOnVScrolled(rtl::TNotifyEvent Value) { FOnVScrolled = std::move(Value); }
    const rtl::TNotifyEvent& OnHScrolled() const { return FOnHScrolled; }
    void SetOnHScrolled(rtl::TNotifyEvent Value) { FOnHScrolled = std::move(Value); }

    // ---- virtual operations
    virtual void SetBiDiMode(TRVBiDiMode Value);
    // Sets the vertical bar's value to p, or to 0 with NoVScroll (Redraw is not read here).
    virtual void SetVPos(float p, bool Redraw);
    // 0 with NoHScroll; sets the horizontal bar's value.
    virtual void SetHScrollPos(float Value);
    virtual void DoVScrolled();
    virtual void DoHScrolled();
    virtual void AfterScrollHook() {}
    // Raises OnResize.
    virtual void DoResizeEvent();
    // A plain TCustomRVDocumentArea; the viewer control makes its own.
    virtual std::unique_ptr<TCustomRVDocumentArea> CreateDocumentArea();
    virtual Integer GetDefaultScrollStep() { return 10; }
    // Offered every gesture first; nothing here.
    virtual void DoGesture(const fmx::TGestureEventInfo& EventInfo, bool& Handled) { (void)EventInfo; (void)Handled; }

    // ---- operations
    // Unless updating, sets the document area's size to (XS, YS) with UpdateH, else only its
    // height; then realigns the content. UseDNS is not read.
    void UpdateScrollBars(float XS, float YS, bool UpdateH, bool UseDNS);
    void ScrollToNoRedraw(float Y);
    // Nothing with NoVScroll; else scrolls to round(Y) kept within 0 .. VScrollMax.
    void ScrollToPosition(float Y, bool SmoothScroll);
    // Chooses RVData (with Item) for in-place editing when it is not chosen yet: the in-place
    // editor goes, the current choice is unassigned.
    void AssignChosenRVData(TCustomRVFormattedData* RVData, TCustomRVItemInfo* Item);
    // Stores RVData; null also clears the chosen item.
    void SilentReplaceChosenRVData(TCustomRVFormattedData* RVData);
    // When RVData is the chosen document (or its GetRVData): it is deselected unless this control
    // is being destroyed, and the choice is cleared after the item's CleanUpChosen.
    void UnassignChosenRVData(TCustomRVData* RVData);
    // Frees the in-place editor, when there is one, and focuses this control silently.
    void DestroyInplace();
    // This control or one in the chain of in-place editors below it has the focus.
    bool FocusedEx();
    // This control and every parent are enabled.
    bool EnabledEx() const;
    // SetFocus with FSilentFocusing set meanwhile (nothing when already inside one).
    void SetFocusSilent();
    bool SilentFocusing() const { return FSilentFocusing; }
    fmx::TControl* GetParentForChildControls() override { return DocumentArea(); }

    // ---- framework overrides
    void SetEnabled(bool Value) override;
    // Keyboard scrolling (after the framework's handling): the key is never marked handled.
    void KeyDown(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) override;
    void MouseWheel(fmx::TShiftState Shift, Integer WheelDelta, bool& Handled) override;
    void DoEnter() override;
    void CMGesture(const fmx::TGestureEventInfo& EventInfo) override;

protected:
    void VScrollChange() override;
    void HScrollChange() override;
    void AniMouseDown(bool Touch, float X, float Y) override;
    void AniMouseMove(bool Touch, float X, float Y) override;
    void AniMouseUp(bool Touch, float X, float Y) override;
    void DoRealign() override;
    std::unique_ptr<fmx::TScrollCalculations> CreateAniCalculations() override;
    fmx::TRectF DoCalcContentBounds() override;

    std::unique_ptr<TCustomRVDocumentArea> FDocumentArea;
    bool FSilentFocusing = false;
    bool FNoVScroll = false, FNoHScroll = false;
    bool FUpdatingScrollBars = false;
    TRVBiDiMode FBiDiMode = rvbdUnspecified;
    TCustomRVItemInfo* FChosenItem = nullptr;
    TCustomRVFormattedData* FChosenRVData = nullptr;

private:
    bool KineticOff() const { return FNoVScroll && FNoHScroll; }
};
