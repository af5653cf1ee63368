#pragma once
// The user's favourites: one ".url" file per link ("[InternetShortcut]",
// "URL=...") in $XDG_DATA_HOME/Ambrelets/Favorites, shared by every
// Ambrelet of the user.

#include <string>

namespace ambrelet {

// The folder, from $XDG_DATA_HOME (else $HOME/.local/share); not created.
std::string FavoritesFolder();

// Creates the folder (and its parents) when missing; false on failure.
bool MakeFavoritesFolder(const std::string& folder);

// Writes a favourite named after title (characters a file name cannot
// hold become "_"; an existing name gets " (2)", " (3)", ...). The file is
// written to a temporary name and renamed, so it is whole or absent.
// Answers the path written, or an empty text when nothing could be saved.
std::string AddFavorite(const std::string& folder, const std::string& title,
                        const std::string& url);

}  // namespace ambrelet
