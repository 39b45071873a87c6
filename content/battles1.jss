Oath of the Vale: the special attacks of the party. The Magic command of a fight lists a member's
blocks by name and runs the chosen one; the Magic column of the menu (escape) runs block 1 outside
fights. Everything before a member's name is a note. Every line is one field and a comma would cut
it in two: no line here has one. See content/README.md for the layout and the commands.

Rowan (member 1^ stored as rowan) has three blocks. A member may use blocks 1 to level - 1: at
level 3 Mend and Fire^ from level 4 Rush too. Every block tests its magic points first and takes
them only once the target is chosen: leaving the picker with backspace or escape costs nothing.

Mend: a green sparkle on Rowan^ then healthis (Rowan's attack / (2 x a random number) hit points).
Fire: a fire bolt flies to the enemy with a roar (sounds/fire.wav)^ the screen blinks dark and the enemy takes two blows.
Rush: Rowan charges the enemy and strikes three blows.

rowan
attack 1
Mend
prerequisite 3
gethealtarget
drainmana 3
spriteonplayer
setsparespritenumber 114
newscreensurface
pause
setsparespritenumber 0
newscreensurface
healthis
pause
end
attack 2
Fire
prerequisite 4
aquiretarget
drainmana 4
spriteonplayer
setsparespritenumber 111
sound fire
sparespritegoto
setsparespritenumber 0
flash -1 -1 -1 1
newscreensurface
hurtthis
pause
newscreensurface
hurtthis
pause
end
attack 3
Rush
prerequisite 7
aquiretarget
drainmana 7
linemove
hurtthis
pause
newscreensurface
hurtthis
pause
newscreensurface
hurtthis
pause
end
end rowan

The file goes on after the last section: these lines are notes too.
