// Knocking members out and standing them up again, and how the screens show it. Called by the
// battle loop, screen, end and heals, the in-game menu and the fillall command.
#include "battle/knockouts.hpp"

#include <string>

#include "core/files.hpp"
#include "core/state.hpp"
#include "core/text.hpp"

namespace {

bool isEmptyPlace(const PartyMember& member)
{
    // The stored name is trimmed at both ends and lower-cased first, so " None " also counts as an
    // empty place.
    return toLowerAscii(trimLeft(trimRight(fixedTextValue(member.name)))) == "none";
}

}  // namespace

bool hasFallen(int32_t m)
{
    if (knockoutsOn == 0 || !party.contains(m)) return false;
    const PartyMember& member = party[m];
    // Exactly 0 hit points counts as fallen; a member already knocked out does not, so nobody
    // falls twice.
    return member.present == 1 && member.knockedOut == 0 && member.hp <= 0;
}

void knockOutMember(int32_t m)
{
    if (!party.contains(m)) return;
    party[m].knockedOut = 1;
    party[m].ready = 0;
    hideKnockedOutFigure(m);
    if (m == 1) {
        WorldObject& marker = objects[MARKER_ROW_BASE - 1];
        marker.cellX = 0;
        marker.cellY = 0;
        marker.sprite = 0;
    }
}

void hideKnockedOutFigure(int32_t m)
{
    if (!party.contains(m)) return;
    const int32_t figure = party[m].objectRow;
    if (!objects.contains(figure)) return;
    // A repeated call finds sprite 0 and must not store it, or the revival would have no figure to
    // show.
    if (objects[figure].sprite != 0) hiddenFigureSprite[m] = objects[figure].sprite;
    objects[figure].sprite = 0;
}

void reviveMember(int32_t m, int32_t hp)
{
    if (!party.contains(m) || m == 0) return;
    PartyMember& member = party[m];
    if (member.knockedOut != 1 || isEmptyPlace(member)) return;
    member.knockedOut = 0;
    // Only ever raises: with hp 12, a member at -20 gets 12, one at 30 keeps 30.
    if (member.hp < hp) member.hp = hp;
    const int32_t figure = member.objectRow;
    // A figure that content has given a sprite of its own since keeps it.
    if (objects.contains(figure) && objects[figure].sprite == 0) objects[figure].sprite = hiddenFigureSprite[m];
}

int32_t shownHp(int32_t hp)
{
    // Only the returned number is held at 0: -7 gives 0 with knockouts on, -7 with them off.
    return knockoutsOn != 0 && hp < 0 ? 0 : hp;
}

bool showsKnockedOut(int32_t m)
{
    return knockoutsOn != 0 && party.contains(m) && party[m].knockedOut == 1;
}
