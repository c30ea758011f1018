#pragma once
// English/French texts. The program's texts are written in English; TrText()
// returns the text of the active language (1 English, 2 French).
#include <QString>

namespace quorvel {
void SetLanguage(int fLanguage);
int Language();
QString TrText(const char* fEnglish);
} // namespace quorvel
