#pragma once
// French texts of the player panel, its tool bar, the mini player and the
// audio settings windows (added to the dispatcher once).
void RegisterPlayerTexts();
