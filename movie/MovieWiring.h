#pragma once
// Joins the player and its controls both ways: each state first handed over as it is now, then
// kept in step by signals; both sides act only on a change, so the round trips settle. The main
// window calls it once, when it creates the player; tests wire their stages with it. GUI thread.
class MovieControls;
class SimpleMovie;

void connectMovieControls(SimpleMovie *player, MovieControls *controls);
