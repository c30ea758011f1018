#pragma once
// Shows the program's messages (quorvel::ShowError and friends) as modal boxes.
namespace quorvel {
void InstallMessageBoxes();
}
