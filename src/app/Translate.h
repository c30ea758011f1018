#pragma once
// English/French texts. The program's texts are written in English; TrText()
// returns the text of the active language (1 English, 2 French).
#include <QString>

#include <initializer_list>

namespace quorvel {
void SetLanguage(int fLanguage);
int Language();
QString TrText(const char* fEnglish);

// One English text and its French text.
struct TTextPair {
    const char* English;
    const char* French;
};
// Adds French texts to the dispatcher (each window region keeps its own table
// and adds it before its first use; adding a table twice is harmless; a later
// text for the same English text wins).
void AddFrenchTexts(std::initializer_list<TTextPair> fTexts);
} // namespace quorvel
