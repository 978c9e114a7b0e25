// The answer boxes of Tests and of the exam, as a screen reader hears them change: each is named
// after its example ("7 times 8").
#pragma once

class TextBox;

// Empties a box that has just taken the focus. A child who came back to an answer to look at
// it hears that it is gone; the question marks of new examples are no answer.
void clearAnswer(TextBox& box);

// Says which box did not read as a number, after the message that something did not.
void sayNotANumber(TextBox& box);
