#include "contact.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "canvas.h"

namespace assetgen {

bool writeContactSheet(const std::string& out, const std::string& packDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(packDir))
        if (e.is_regular_file() && e.path().extension() == ".png")
            names.push_back(fs::relative(e.path(), packDir).string());
    std::sort(names.begin(), names.end());
    if (names.empty()) return false;
    const int cw = 150, ch = 120, cols = 12;
    int rows = int((names.size() + cols - 1) / cols);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cw, rows * ch);
    cairo_t* cr = cairo_create(sheet);
    for (int y = 0; y < rows * ch; y += 10)  // checker so transparency is visible
        for (int x = 0; x < cols * cw; x += 10) {
            double v = ((x + y) / 10) % 2 ? 0.86 : 0.94;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x, y, 10, 10);
            cairo_fill(cr);
        }
    for (size_t i = 0; i < names.size(); ++i) {
        double x = double(i % cols) * cw, y = double(i / cols) * ch;
        cairo_surface_t* img = cairo_image_surface_create_from_png((packDir + "/" + names[i]).c_str());
        if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
            int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
            double s = std::min({1.0, (cw - 8.0) / w, (ch - 22.0) / h});
            cairo_save(cr);
            cairo_translate(cr, x + (cw - w * s) / 2, y + 4 + (ch - 22 - h * s) / 2);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, img, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(img);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        cairo_move_to(cr, x + 4, y + ch - 6);
        cairo_show_text(cr, names[i].c_str());
        cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
        cairo_rectangle(cr, x + 0.5, y + 0.5, cw - 1, ch - 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    ensureParent(fs::absolute(out).string());
    bool ok = cairo_surface_write_to_png(sheet, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(sheet);
    return ok;
}

}  // namespace assetgen
