// The names the asset pack must hold: shared by the generator and its tests.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// Expands a printf family such as "sm_%d.png" over first..last.
inline std::vector<std::string> expandFamily(const std::string& fmt, int first, int last) {
    // The number is written without padding, so "dm_%d_1.png" with 3 gives "dm_3_1.png". Both ends
    // are included, and first > last gives an empty list.
    std::vector<std::string> out;
    // The format must contain "%d": the first one is replaced and no other printf form is
    // understood. Without it pos would be npos, and pos + 2 would wrap round to 1.
    auto pos = fmt.find("%d");
    for (int i = first; i <= last; ++i)
        out.push_back(fmt.substr(0, pos) + std::to_string(i) + fmt.substr(pos + 2));
    return out;
}

// Plain files every station loads by name; families are listed in requiredFamilies().
inline std::vector<std::string> requiredPlainFiles() {
    // Paths are relative to the pack root and use forward slashes, the form writeManifest() also
    // produces. The pack holds more than this: the sheet textures, the particle textures and
    // sounds such as sponge.wav are written without being listed here.
    return {
        "bg.png", "bg1.png", "loadingtitle.png", "down.png", "down_zd.png", "sound1.png", "sound2.png",
        "play1.png", "play2.png", "set1.png", "set2.png", "set3.png", "set4.png", "ui_start.png",
        "ui_start1.png", "selectcar.png", "back_1.png", "back_2.png", "next1.png", "next2.png",
        "left.png", "left1.png", "right.png", "right1.png", "selectcarbar1.png", "selectcarbar2.png",
        "dian1.png", "dian2.png", "jyjm.png", "jyjm_bleed.png", "cn_view.png", "youqiang.png", "youxiangzhezhao.png", "oil.png", "zz.png",
        "yb.png", "tishi.png", "bar.png", "zi1.png", "zi2.png", "ok1.png", "ok2.png", "toolsbar.png",
        "newanniu1.png", "newanniu2.png", "penwu.png", "penshui_.png", "shuazi2.png", "haimian1.png",
        "mabu.png", "penwuD.png", "shuiqiangD.png", "xilunD.png", "haimianD.png", "maojinD.png",
        "dianji.png", "wuzi.png", "wuzi-1.png", "wuzi-2.png", "wuzi-3.png", "wuzi-4.png",
        "luntaiwuzi_1.png", "luntaiwuzi_2.png", "luntaiwuzi_3.png", "luntaiwuzi_4.png", "paomo.png",
        "mouth.png", "qicheshuidi.png", "xcq.png", "he.png", "hed.png", "hed1.png", "hed2.png", "jzp.png",
        "jzpd.png", "jzpd1.png", "th.png", "xj.png", "xjd.png", "xyt.png", "zt.png", "fdjbg.png",
        "fdj.png", "cl_1.png", "cl_2.png", "cl_3.png", "cl_4.png", "cl_5.png", "oil1.png", "jiyou.png",
        "engine1.png", "engine2.png", "zzgc_gj_zsjt.png", "guidaogan2.png", "xiche_sign.png", "pentou.png", "xichebi.png",
        "xichebi1.png", "haimian.png", "shuiqiangtou.png", "shuiqiangtou1.png", "mabu1.png",
        "panding.png", "xunhuanyun.png", "down2.png", "down2_zd.png", "xunhuanbg.png", "shuazi.png",
        "penhuix.png", "zhangzi.png", "yansekuai.png", "yansedizi.png", "dianjiy.png", "ui_xzk_1.png",
        "ui_xzk_2.png", "penqishuazi.png", "penqishuaziys.png", "tuanshuazi.png", "lubiao.png",
        "gan1.png", "gan2.png", "xian.png", "home1.png", "home2.png", "xj1.png", "xj2.png", "yj1.png",
        "yj2.png", "facebook1.png", "facebook2.png", "ui_draw_button_bg.png", "ui_draw_button1.png",
        "ui_draw_button2.png", "ui_close1.png", "ui_close2.png",
        "DrawResources/brush/pen_brush_1.png", "DrawResources/brush/pen_brush_2.png",
        "DrawResources/brush/pen_brush_3.png", "DrawResources/brush/pen_brush_4.png",
        "DrawResources/ui/draw_xdt.png", "DrawResources/ui/draw_uibg2.png",
        "DrawResources/ui/draw_uibg3.png", "DrawResources/ui/common.plist",
        "DrawResources/ui/draw.plist", "DrawResources/stamp/stamp.plist",
        "oil_particle.plist", "oil2_particle.plist", "penshui.plist", "penshui1.plist", "penwu.plist",
        "paopao.plist", "pop.plist", "game.mp3", "sub_button.wav", "main_button.wav", "button.mp3",
        "ranfa.mp3", "shower.mp3", "jiayou.wav", "cleaner.wav", "fadongxunhan.wav", "engine.wav",
        "en.txt", "jp.txt", "fonts/fonts.txt",
    };
}

// One numbered run of files, passed field by field to expandFamily(), so the format needs its "%d"
// and both first and last belong to the run.
struct Family {
    // Points at a string literal and owns nothing; a format built at run time would have to
    // outlive the Family.
    const char* format;
    int first, last;
};

// Numbered families; also the ranges the code scanner uses to expand "%d" names.
inline std::vector<Family> requiredFamilies() {
    // Nine families of 20 give 180 names, the two cn families 8, plunko 9 and the bare numbers
    // 10022 - 10000 + 1 = 23, so 220 files in all.
    return {
        {"sm_%d.png", 1, 20}, {"dm_%d.png", 1, 20}, {"dm_%d_1.png", 1, 20}, {"che%d.png", 1, 20},
        {"sl_che%d.png", 1, 20}, {"lz%d.png", 1, 20}, {"p%d.png", 1, 20}, {"peihui_%d.png", 1, 20},
        {"tuan_%d.png", 1, 20}, {"cn%d.png", 1, 4}, {"cn%d_bleed.png", 1, 4}, {"plunko/%d.png", 1, 9}, {"%d.png", 10000, 10022},
    };
}

// Sprite frames looked up by name in the three doodle sheets.
inline std::vector<std::string> requiredFrames() {
    // These are keys inside the sheet plists and not files on disk, so requiredFiles() leaves them
    // out. They must match the names given in commonFrames() and drawFrames() letter for letter; a
    // frame renamed there has to be renamed here too.
    std::vector<std::string> out = {
        "draw_zfh1.png", "draw_zfh2.png", "draw_jtz.png", "draw_zjt1.png", "draw_zjtd.png",
        "draw_qbicd.png", "draw_qbic.png", "draw_ygbicd.png", "draw_ygbic.png", "draw_ygbicg.png",
        "draw_ssicd1.png", "draw_ssicd2.png", "draw_ssic.png", "draw_fbicd.png", "draw_fbic.png",
        "draw_sbic.png", "draw_xp.png", "draw_gbbtn.png", "draw_tan.png", "draw_uiz.png",
        "draw_uizd.png", "draw_uizj.png", "draw_uizjd.png", "draw_uiy.png", "draw_uiyd.png",
        "draw_xzd1.png", "draw_xzd.png", "draw_qbbc.png", "draw_scb.png", "draw_sscb1.png",
        "draw_sscb2.png", "draw_fbbc.png", "draw_cbd.png", "draw_xkd.png", "draw_xjd.png",
        "ui_xx1.png", "ui_xx2.png", "ui_xx3.png",
    };
    // Must cover the same range as the loop in stampFrames(), which also runs from 1 to 24. With
    // the 38 names above, that makes 62 frames.
    for (auto& s : expandFamily("stamp_%d.png", 1, 24)) out.push_back(s);
    return out;
}

// Every file name the pack must hold, families expanded.
inline std::vector<std::string> requiredFiles() {
    auto out = requiredPlainFiles();
    // Names are appended after the plain ones in family order. Nothing removes duplicates, so a
    // name present in both lists would come back twice.
    for (auto& f : requiredFamilies())
        for (auto& s : expandFamily(f.format, f.first, f.last)) out.push_back(s);
    return out;
}

}  // namespace assetgen
