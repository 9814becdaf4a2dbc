#pragma once
// What the window's animation player and its controls need of the main window: a new layout of
// the HUD when the controls change size, and whether the crop editor takes the clicks on the
// picture. The window implements it; WindowMovie sees the window only through it. GUI thread.
class IMovieView
{
public:
    virtual void layoutHud() = 0;
    // The crop overlay runs and a click on the picture is the editor's.
    virtual bool editorTakesClicks() const = 0;

protected:
    ~IMovieView() = default;
};
