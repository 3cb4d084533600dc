// Look-ups over the scene tables and the game tables: a name to its index, a person
// to a picture. Texts compare exactly, byte by byte, and the first match wins. Every
// text result is the caller's own copy.
#pragma once

#include <memory>
#include <string>

class C_DXBitmap;

// Indices in the game tables (a person's first-bracket name, a card's first-stage
// name, an item's name); -1 when none.
int FindNpcByName(const std::string& name);
int FindUnitByName(const std::string& name);
int FindCardByName(const std::string& name);

// The walk-table entry of a square type in a pass (both names must match), -1 when none.
int FindWalkInfo(const std::string& pass, const std::string& square);
// The square type of a name, -1 when none.
int FindSquareTypeIndex(const std::string& name);
// The hearsay kind (0 to 7) of a name, -1 when none.
int FindHearsayKind(const std::string& name);
// The background whose picture, as a full path with trailing blanks cut, equals
// path; -1 when none.
int FindBackground(const std::string& path);

// People pictures, by script name or by id, loaded on demand; null when the person,
// the expression or the file is missing. An empty expression is first replaced in
// the caller's text by the default expression (text 484).
std::unique_ptr<C_DXBitmap> GetPeopleHeadBitmap(const std::string& name);
std::unique_ptr<C_DXBitmap> GetPeopleHeadBitmapById(int id);
std::unique_ptr<C_DXBitmap> GetPeopleBodyBitmap(const std::string& name, std::string& expression);
std::unique_ptr<C_DXBitmap> GetPeopleBodyBitmapById(int id, std::string& expression);

// The body picture path of a person's expression (empty when there is none). When
// it is not empty, picture receives it and description the person's description.
std::string GetExpressionPicture(const std::string& name, const std::string& expression, std::string* picture,
                                 std::string* description);
// The same by id: the last of the person's expressions with that name gives the
// path; empty when none. An empty expression becomes text 484 in the caller's text.
std::string GetExpressionPictureById(int id, std::string& expression);

// The display name of the person with that id, empty when none.
std::string GetPeopleName(int id);

// The heroine of a girl pass: 22 gives 0, 23 gives 2, 24 gives 3, 25 gives 1, others -1.
int GirlIndexOfType(int pass);
