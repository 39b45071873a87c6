// Knock-outs, the rule content opts into with `knockouts on`: a member whose hit points fall to 0
// or below leaves the fight until the revive item or content stands it up again. Called by the
// battle loop and screen, the revive item, the levels and the fillall command.
#pragma once

#include <cstdint>

// True when knockouts are on and member m is in the party, still standing, with hp 0 or below.
bool hasFallen(int32_t m);

// Knocks member m out: knockedOut 1, its turn taken away, its figure hidden; member 1's marker
// leaves the map with it.
void knockOutMember(int32_t m);

// Hides the figure of a knocked-out member (sprite 0), keeping the sprite it had for a revival.
void hideKnockedOutFigure(int32_t m);

// Stands a knocked-out member m up again with at least `hp` hit points, its figure shown with the
// sprite it had. Does nothing to an empty place ("none") or a member who is not knocked out.
void reviveMember(int32_t m, int32_t hp);

// Hit points as the screens show them: never below 0 while knockouts are on.
int32_t shownHp(int32_t hp);

// True when knockouts are on and member m is knocked out: the screens show it as such.
bool showsKnockedOut(int32_t m);
