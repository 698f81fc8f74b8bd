/*
 * Tiles the PNG pictures of a pack directory into labelled pages, twelve to a row on a grey
 * checkerboard. The entry point gathers relative names, sorts them and cuts the list into pages; a
 * helper then draws each page and writes it to disk. The names are those of the 1x pictures, and a
 * denser copy is looked up only while a page is drawn, so a picture stored only in a density
 * folder gets no cell.
 */
#include "contact.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "canvas.h"

namespace assetgen {

namespace {

// A pack file name in a density folder ("2x/...") is not a 1x picture.
bool inDensityFolder(const std::string& rel) {
    for (int d = 2; d <= kMaxDensity; ++d)
        if (rel.rfind(densityFolder(d), 0) == 0) return true;
    return false;
}

bool writePage(const std::string& out, const std::string& packDir, const std::vector<std::string>& names,
               int density) {
    const int cw = 150 * density, ch = 120 * density, cols = 12;
    // Rounds up, so 13 names give (13 + 11) / 12 = 2 rows.
    int rows = int((names.size() + cols - 1) / cols);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cw, rows * ch);
    cairo_t* cr = cairo_create(sheet);
    const int check = 10 * density;
    for (int y = 0; y < rows * ch; y += check)  // checker so transparency is visible
        for (int x = 0; x < cols * cw; x += check) {
            double v = ((x + y) / check) % 2 ? 0.86 : 0.94;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x, y, check, check);
            cairo_fill(cr);
        }
    for (size_t i = 0; i < names.size(); ++i) {
        double x = double(i % cols) * cw, y = double(i / cols) * ch;
        std::string file = packDir + "/" + densityFolder(density) + names[i];
        // A picture without a copy at this density is shown from its 1x file rather than left out.
        if (!std::filesystem::exists(file)) file = packDir + "/" + names[i];
        cairo_surface_t* img = cairo_image_surface_create_from_png(file.c_str());
        // A picture that can't be read still gets its label and frame, which makes the gap
        // noticeable.
        if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
            int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
            // Shrinks to fit but doesn't enlarge: at density 1 a 300 by 90 picture gets min(1,
            // 142/300, 98/90), about 0.47.
            double s = std::min({1.0, (cw - 8.0 * density) / w, (ch - 22.0 * density) / h});
            cairo_save(cr);
            cairo_translate(cr, x + (cw - w * s) / 2, y + 4 * density + (ch - 22 * density - h * s) / 2);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, img, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(img);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10 * density);
        cairo_move_to(cr, x + 4 * density, y + ch - 6 * density);
        cairo_show_text(cr, names[i].c_str());
        cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
        cairo_rectangle(cr, x + 0.5, y + 0.5, cw - 1, ch - 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    ensureParent(std::filesystem::absolute(out).string());
    bool ok = cairo_surface_write_to_png(sheet, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(sheet);
    return ok;
}

}  // namespace

bool writeContactSheet(const std::string& out, const std::string& packDir, int density) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(packDir)) {
        if (!e.is_regular_file() || e.path().extension() != ".png") continue;
        std::string rel = fs::relative(e.path(), packDir).generic_string();
        if (!inDensityFolder(rel)) names.push_back(rel);
    }
    // Directory iteration has no fixed order; sorting keeps the cells in the same place between
    // runs.
    std::sort(names.begin(), names.end());
    if (names.empty()) return false;
    // Pictures at their own pixels: a dense sheet is split into pages of at most ~4000 pixels
    // high (OUT.png, OUT-2.png, ...) so it stays a few hundred MB short of a memory problem.
    const std::size_t perPage = 12 * std::max(1, 4000 / (120 * density));
    std::string stem = out, ext;
    // The dot counts only after the last slash, so a dotted folder name isn't cut; a/sheet.png
    // gives a/sheet-2.png for page two.
    if (auto dot = out.rfind('.'); dot != std::string::npos && out.find('/', dot) == std::string::npos) {
        stem = out.substr(0, dot);
        ext = out.substr(dot);
    }
    bool ok = true;
    for (std::size_t first = 0, page = 1; first < names.size(); first += perPage, ++page) {
        std::vector<std::string> part(names.begin() + long(first),
                                      names.begin() + long(std::min(names.size(), first + perPage)));
        // The page is written before ok is tested, so one failed page doesn't stop the ones after
        // it.
        ok = writePage(page == 1 ? out : stem + "-" + std::to_string(page) + ext, packDir, part, density) && ok;
    }
    return ok;
}

}  // namespace assetgen
