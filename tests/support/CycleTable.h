// The animation cycle as every test expects it: the C++ tests include this
// file inside an array, and the browser test and the desktop checks read its
// rows as text. From home, left 5, top 5, 50 by 50, each row is a phase: its
// ticks, then what each of them adds to the button's width and height, to its
// left and to its top. The last tick changes nothing; the cycle is the sum of
// the rows' ticks, after which it starts again at home.
// clang-format off
{48, +5,  0,  0},
{48, -5, +5,  0},
{48, +5, -5,  0},
{48, -5, +5, +5},
{48, +5, -5, -5},
{48, -5,  0, +5},
{48, +5,  0, -5},
{48, -5,  0,  0},
{ 1,  0,  0,  0},
// clang-format on
