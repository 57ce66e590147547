// The magnifier (loupe) the controls show over their own content during touch selection: a
// small window-like control that shows, enlarged, the part of a control's painting around a
// point.
//
// The engine asks for the service once per document (CreateLoupeService) and then only sets its
// mode, position and zoom and shows or hides it. Positions are absolute: coordinates of the
// top-level control of the control the loupe is shown for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "fmx/Types.h"

namespace fmx {

class TControl;

// A round loupe (over the finger) or a wide rectangular one (over a dragged selection end).
enum class TLoupeMode : uint8_t { Circle, Rectangle };

class ILoupeService {
public:
    virtual ~ILoupeService() = default;
    virtual TLoupeMode GetLoupeMode() const = 0;
    // The size may change with the mode (and, for a platform's own loupe, when it is first shown).
    virtual void SetLoupeMode(TLoupeMode Value) = 0;
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    // The loupe's top-left corner.
    virtual TPointF GetPosition() const = 0;
    virtual void SetPosition(const TPointF& Value) = 0;
    // The centre of the magnified region.
    virtual TPointF GetZoomRegionCenter() const = 0;
    virtual void SetZoomRegionCenter(const TPointF& Value) = 0;
    virtual float GetZoomFactor() const = 0;
    virtual void SetZoomFactor(float Value) = 0;
    // Shows the loupe over AControl's window, magnifying AControl's painting (null: nothing).
    virtual void ShowFor(TControl* AControl) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
};

using TLoupeServiceFactory = std::function<std::unique_ptr<ILoupeService>()>;
// A new loupe from the factory in place: one set with SetLoupeServiceFactory, else the drawn
// loupe below inside a widget application, else null (no loupe: headless processes and tests).
std::unique_ptr<ILoupeService> CreateLoupeService();
// Puts Factory in place (null: the platform's again); answers the one set before.
TLoupeServiceFactory SetLoupeServiceFactory(TLoupeServiceFactory Factory);

// The loupe this platform draws itself: a control placed on top of the top-level control of the
// control it is shown for, painting the magnified region of that window's own painting (every
// visible control, the loupe left out) clipped to a circle or a rounded rectangle with a frame.
// Circle: 120 x 120; Rectangle: 160 x 64; zoom 1.4 until set.
class TLoupe : public ILoupeService {
public:
    TLoupe();
    ~TLoupe() override;
    TLoupeMode GetLoupeMode() const override { return FMode; }
    void SetLoupeMode(TLoupeMode Value) override;
    float GetWidth() const override;
    float GetHeight() const override;
    TPointF GetPosition() const override { return FPosition; }
    void SetPosition(const TPointF& Value) override;
    TPointF GetZoomRegionCenter() const override { return FCenter; }
    void SetZoomRegionCenter(const TPointF& Value) override;
    float GetZoomFactor() const override { return FZoom; }
    // Kept between 1 and 8.
    void SetZoomFactor(float Value) override;
    void ShowFor(TControl* AControl) override;
    void Hide() override;
    bool IsVisible() const override;
    // The control that draws the loupe (for tests and screenshots).
    TControl* Control() const;

private:
    class TLoupeControl;
    void Place();
    std::unique_ptr<TLoupeControl> FControl;
    TLoupeMode FMode = TLoupeMode::Circle;
    TPointF FPosition, FCenter;
    float FZoom = 1.4f;
};

}  // namespace fmx
