Oath of the Vale: the special attacks of the party. The Magic command of a fight lists a member's
blocks by name and runs the chosen one; the Magic column of the menu (escape) runs block 1 outside
fights. Everything before a member's name is a note. Every line is one field and a comma would cut
it in two: no line here has one. See content/README.md for the layout and the commands.

Rowan (member 1^ stored as rowan) has four blocks. A member may use blocks 1 to level - 1: at
level 3 Mend and Fire^ from level 4 Rush too^ from level 5 Oathfire. Every block tests its magic points first and takes
them only once the target is chosen: leaving the picker with backspace or escape costs nothing.

Mend: a green sparkle on Rowan^ then healthis (Rowan's attack / (2 x a random number) hit points).
Fire: a fire bolt flies to the enemy with a roar (sounds/fire.wav)^ the screen blinks dark and the enemy takes two blows.
Rush: Rowan charges the enemy and strikes three blows.
Oathfire: a sparkle on Rowan and a fire bolt with a chime^ the screen blinks and the enemy takes
four blows: the strongest he has^ and the dearest.

Wren (member 2^ stored as wren) joins in the old wood at level 2. Arrow: an arrow flies with a
twang (sounds/arrow.wav) and the enemy takes two blows. From level 3 Snare: thorns burst round the
enemy (sounds/thorns.wav) for three blows. From level 4 Volley: three arrows^ three blows^ and a
lunge.

The Blight Stag (the boss of the heights^ enemy word 13 blightstag) has two blocks of its own^
which it uses in turn with its plain attack: Thorn Storm (a blight cloud flies to one of the party
with a roar and hits twice) and Bitter Sap (it heals itself).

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
attack 4
Oathfire
prerequisite 10
aquiretarget
drainmana 10
spriteonplayer
setsparespritenumber 114
pause
setsparespritenumber 111
sound chime
sparespritegoto
setsparespritenumber 0
flash -1 -1 -1 2
newscreensurface
hurtthis
pause
newscreensurface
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

wren
attack 1
Arrow
prerequisite 2
aquiretarget
drainmana 2
spriteonplayer
setsparespritenumber 187
sound arrow
sparespritegoto
setsparespritenumber 0
newscreensurface
hurtthis
pause
newscreensurface
hurtthis
pause
end
attack 2
Snare
prerequisite 4
aquiretarget
drainmana 4
spriteonplayer
setsparespritenumber 188
sparespritegoto
sound thorns
newscreensurface
hurtthis
pause
newscreensurface
hurtthis
pause
setsparespritenumber 0
newscreensurface
hurtthis
pause
end
attack 3
Volley
prerequisite 6
aquiretarget
drainmana 6
spriteonplayer
setsparespritenumber 187
sound arrow
sparespritegoto
newscreensurface
hurtthis
spriteonplayer
sound arrow
sparespritegoto
newscreensurface
hurtthis
spriteonplayer
sound arrow
sparespritegoto
setsparespritenumber 0
newscreensurface
hurtthis
pause
linemove
end
end wren

blightstag
attack 1
Thorn Storm
aquiretarget
spriteonplayer
setsparespritenumber 189
sound roar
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
attack 2
Bitter Sap
gethealtarget
spriteonplayer
setsparespritenumber 189
newscreensurface
pause
setsparespritenumber 0
newscreensurface
healthis
pause
end
end blightstag

The file goes on after the last section: these lines are notes too.
