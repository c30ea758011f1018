#pragma once
// The French texts of the titles grid, the cover gallery and the cover
// window, added to the program's texts once.
namespace quorvel::grid {
void RegisterGridTexts();
}
