#pragma once
// The French texts of copying and converting (result lines, messages, the
// wizard's captions), added once before their first use.
namespace quorvel::convert {
void RegisterConvertTexts();
}
