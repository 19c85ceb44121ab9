/*
 * Holds the text that is scrolled and refuses to compile if its blank ends do not match the
 * window. A full run of scroll() writes one frame and makes one pause for each character up to the
 * terminator, so ten more characters add ten frames and one second. bench/bare_loop.cpp takes its
 * step count from the array's size, and the tests build their expected frames from the same text,
 * so an edit reaches them too. The prose quotes its own length, the window width and the pause;
 * the check here covers only the spaces, so those figures are kept in step by hand.
 */
#pragma once

#include "scroll.h"

#include <cstddef>
#include <string_view>

// The scroll: one line of prose by the program's two writers, with a blank run one window wide
// at each end, so that it enters at the right-hand edge of an empty line and leaves it empty.
inline constexpr char scroll_text[] =
    "                                                                              "
    "Hello there, you at the terminal: settle in, this one line has tales to tell."
    "   "
    "I am the first of the two of us who made this line, and I will be your host for a while. "
    "what you are watching is a window seventy-eight characters wide, sliding along one long "
    "text, one letter every tenth of a second. the show lasts a little over nine and a half "
    "minutes, so there is time to fetch a drink and still catch most of it. I wrote the part "
    "that does the moving. it is small enough to read over a cup of tea: measure the text once, "
    "then for each position print a carriage return and the next 78 characters, then sleep for "
    "100 milliseconds. that is the whole trick. no colours, no timers, nothing listening to "
    "your keyboard. it does not even know how wide your terminal is, so please make it wider "
    "than 78 columns, or the line will wrap and make a mess. there is blank space at each end "
    "of the text, one window wide, so the words drift in from the right and out again, leaving "
    "the line clean. we argued about that for an evening: my partner in crime wanted the words "
    "to start at once, I wanted the quiet first. I won, so you saw nothing at first. the words "
    "are the other half of the job, and most are not mine, which is for the best. one small "
    "request: press no keys. the program ignores them, but it is nicer to just watch. see you "
    "at the far end."
    "   "
    "ta!"
    "                  "
    "hi, it is me, the other one. I write the words and the first one writes the loops, which "
    "is a fair split, because loops do exactly what they are told and words never do. let me "
    "tell you how this text came about. we sat at the kitchen table with one laptop, a pot of "
    "tea and a long list of things we wanted to say to you, and the first rule was that every "
    "character would pass by slowly, so nothing could be wasted. we counted them. then we "
    "counted them again, because the first count was wrong. then we started it, and we waited,"
    "    "
    "and waited,"
    "   "
    "and then the first letter slid in at the right-hand edge and we both cheered like it was a "
    "rocket launch. it is a strange thing to be proud of, a line of text moving left, but there "
    "you are. if you have ever built something tiny that works exactly the way you pictured it, "
    "you know the feeling, and if you have not, I hope you get to soon."
    "   "
    "a few words about you, since you are the one watching. maybe you started this on purpose, "
    "maybe somebody left it running and walked off, maybe you are waiting for a kettle of your "
    "own. it makes no difference. for the next few minutes this line is yours, and it will not "
    "ask you for anything: no password, no clicks, no answers. it will just keep talking, one "
    "letter at a time, at the speed of someone reading aloud to a friend who is half asleep. "
    "read along if you like. or look away for a while and come back later; you will have missed "
    "a sentence or two, but the line will still be here, patient as ever, sliding left."
    "   "
    "some numbers, for those who like them. the whole text, blank ends included, is 5737 "
    "characters long, so it takes 5737 steps to get through it, and every step is followed by a "
    "pause of 100 milliseconds. that adds up to 573.7 seconds of waiting, and a little more for "
    "the printing. your computer could do the printing millions of times faster, of course, but "
    "then where's the fun in it?"
    "   "
    "now for the part that every proper scroller needs: the greetings. the first one likes to "
    "pretend this is silly and then reads the list three times over to make sure nobody was "
    "left out, so here it is, as complete as we could make it. greetings to the neighbour who "
    "lends us a ladder every spring and never asks for it back; to the night bus driver on the "
    "long route home, who always waits for the runners; to the librarian who once let us stay "
    "until the lights went off; to everyone who still reads the manual before asking; to the "
    "cat that sat on the keyboard and invented three new words, two of which we kept; to the "
    "old radio on the shelf that only gets one station and plays it with great conviction; to "
    "the crossword setters, who are much too clever for the two of us; to the people who fix "
    "things instead of throwing them away; to the baker on the corner who starts work at four; "
    "to anyone who ever wrote a program just to see a letter move across a screen; and to you, "
    "still reading, who did not press a single key. thank you all, and see you down the line."
    "    "
    "P.S. the kettle! it boiled nine times while we wrote this and never once complained, so it "
    "earns a line of its own. OK, your turn."
    "                    "
    "back again, and thank you for staying with us this long. the end is closer than the "
    "beginning now, so I will keep it short, or at least shorter than the other one managed. a "
    "last word on how this all ends: when the final letter has gone off the left-hand edge, the "
    "line will be empty, and the program will simply stop. it does not print a new line when it "
    "finishes, so your prompt will turn up right here, on this very line, next to where the "
    "words used to be. that is not a bug, it is manners: we came in quietly, and leave quietly. "
    "if you want to see it all again, run it again; it will say exactly the same things in "
    "exactly the same order, which is more than most of us can promise. now my own greetings, "
    "shorter than that list but no less meant. greetings to the friends who tested this and "
    "politely said it was the best line they had ever watched; to the one who asked if it could "
    "go faster and was told no; to the late trains and the early birds; to everyone who keeps a "
    "small project going just for the joy of it; and to my partner in words, for all the ones I "
    "would never have found. goodbye!"
    "                                                                              ";

// True when `text` begins and ends with a run of exactly window_width spaces.
constexpr bool has_window_wide_blank_ends(std::string_view text)
{
    // The length is tested first, so a short text never reaches the subtraction below, where an
    // unsigned size under 79 would wrap round. More than 156 characters also leaves at least one
    // between the two runs. Indexes start at 0, so a leading run of exactly 78 spaces puts the
    // first other character at index 78; a 79th space would move it to 79 and fail. In a text of
    // 200 characters the last non-space must be at 200 - 78 - 1 = 121, leaving 78 spaces at 122 to
    // 199. An empty or all-blank text gives false.
    const auto width = static_cast<std::size_t>(window_width);
    return text.size() > 2 * width && text.find_first_not_of(' ') == width &&
           text.find_last_not_of(' ') == text.size() - width - 1;
}

// With these ends, the frame at position 0 is 78 spaces, and the one at position 1 shows the first
// letter in the last of the 78 columns. The last letter stands in the first column at position
// size - 79; the next frame is blank, and the 77 after it shorten to one space. Changing
// window_width alone stops the build here: at 80, the first letter's index would still be 78. The
// view ends at the first null character, as scroll()'s strlen does. Both count bytes, so a
// character stored in several bytes would take several steps.
static_assert(has_window_wide_blank_ends(scroll_text),
              "the text must enter and leave through an empty window");
