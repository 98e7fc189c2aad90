#pragma once

#include "Fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Movies made once per test executable with the ffmpeg command line, in a folder removed at exit.
class MovieFixtures {
public:
    static MovieFixtures& shared() {
        static MovieFixtures fixtures;
        return fixtures;
    }

    // The movie's path, made on first use; empty (with the reason in `error`) when ffmpeg could not make it.
    QString movie(const QString& name, QString* error = nullptr) {
        const QString path = m_dir.filePath(name);
        if (QFileInfo::exists(path)) return path;
        // ffmpeg writes a display matrix only when it copies the stream, and keeps a picture's own start beside a
        // sound that starts at 0 only when it copies the picture: these movies take two steps.
        if (const QString first = firstStep(name); !first.isEmpty()) {
            const QString source = movie(first, error);
            if (source.isEmpty()) return {};
            const QString failed = ffmpeg(secondStep(name, source) + QStringList{path});
            if (!failed.isEmpty()) {
                if (error) *error = failed;
                return {};
            }
            return path;
        }
        const QString failed = ffmpeg(recipe(name) + QStringList{path});
        if (!failed.isEmpty()) {
            if (error) *error = failed;
            QFile::remove(path);
            return {};
        }
        return path;
    }

    QString folder() const { return m_dir.path(); }

private:
    // "white-after-tick-N.mkv": a screen grab's picture, 30 frames a second, each N ms after the output's frame
    // times, black until the frame at 1 s + N ms, then white; its sound starts at 0 and beeps from that moment on.
    static QString lagOf(const QString& name) {
        return QString::number(name.section(QStringLiteral("tick-"), 1).section(u'.', 0, 0).toInt() / 1000.0, 'f', 3);
    }

    static QString firstStep(const QString& name) {
        if (name == "portrait.mov") return QStringLiteral("landscape-1s.mov");
        if (name.startsWith("white-after-tick-")) return "picture-" + name;
        return {};
    }

    static QStringList secondStep(const QString& name, const QString& source) {
        if (name == "portrait.mov") return {"-i", source, "-c", "copy", "-metadata:s:v:0", "rotate=90"};
        return {"-copyts", "-i", source, "-f", "lavfi", "-i",
                QStringLiteral("aevalsrc='if(between(t\\,1+%1\\,1.2+%1)\\,0.5*sin(2*PI*1000*t)\\,0)':s=48000:d=3").arg(lagOf(name)),
                "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "pcm_s16le"};
    }

    static QStringList recipe(const QString& name) {
        const QStringList video1080 = {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=10"};
        const auto small = [](const char* seconds) {
            return QStringList{"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=320x180:r=30:d=%1").arg(seconds)};
        };
        if (name == "1080p.mov")
            return video1080 + QStringList{"-f", "lavfi", "-i", "sine=f=440:sample_rate=48000:duration=10", "-c:v", "libx264",
                                           "-preset", "ultrafast", "-g", "30", "-c:a", "pcm_s16le"};
        if (name == "landscape-1s.mov")
            return {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=1", "-c:v", "libx264", "-preset", "ultrafast"};
        if (name == "2500ms.mov") return small("2.5") + QStringList{"-c:v", "libx264", "-preset", "ultrafast"};
        if (name == "3000ms.mov") return small("3") + QStringList{"-c:v", "libx264", "-preset", "ultrafast"};
        if (name == "two-tracks.mov")
            return small("3") + QStringList{"-f", "lavfi", "-i", "sine=f=440:sample_rate=48000:duration=3", "-f", "lavfi",
                                       "-i", "sine=f=880:sample_rate=44100:duration=3", "-map", "0", "-map", "1", "-map", "2",
                                       "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-b:a", "96k"};
        if (name == "video-only.mov") return small("3") + QStringList{"-c:v", "libx264", "-preset", "ultrafast"};
        if (name == "sound-only.m4a") return {"-f", "lavfi", "-i", "sine=f=440:sample_rate=48000:duration=2", "-c:a", "aac"};
        // Grey frames whose brightness counts the frames: 16 + step × frame number.
        // The same in Matroska (stamps in milliseconds) and in MP4 with a 1/60 s time base.
        if (name == "count-60fps.mov" || name == "count-60fps.mkv" || name == "count-60fps-tb60.mp4")
            return QStringList{"-f", "lavfi", "-i", "nullsrc=s=64x64:r=60:d=1,geq=lum='16+3*N':cb=128:cr=128", "-c:v", "libx264", "-qp", "0"}
                   + (name.endsWith(u".mp4") ? QStringList{"-video_track_timescale", "60"} : QStringList());
        if (name == "count-1s.mov")
            return {"-f", "lavfi", "-i", "nullsrc=s=64x64:r=30:d=1,geq=lum='16+6*N':cb=128:cr=128", "-c:v", "libx264", "-qp", "0"};
        // In Matroska, 17 ms after the output times (17, 50, 84, 117 …) and halfway between them, the stamps cut to
        // the millisecond (16, 50, 83, 116 …).
        if (name == "count-30fps-late-17.mkv")
            return {"-f", "lavfi", "-i", "nullsrc=s=64x64:r=30:d=1,geq=lum='16+6*N':cb=128:cr=128", "-output_ts_offset", "0.017",
                    "-c:v", "libx264", "-qp", "0"};
        if (name == "count-30fps-halfway.mkv")
            return {"-f", "lavfi", "-i", "nullsrc=s=64x64:r=30:d=1,geq=lum='16+6*N':cb=128:cr=128,settb=1/1000,setpts=(N+0.5)/30/TB",
                    "-fps_mode", "passthrough", "-copyts", "-enc_time_base", "1:1000", "-c:v", "libx264", "-qp", "0"};
        if (name == "count-late.mov")
            return {"-f", "lavfi", "-i", "nullsrc=s=64x64:r=30:d=1,geq=lum='16+6*N':cb=128:cr=128", "-output_ts_offset", "0.04",
                    "-c:v", "libx264", "-qp", "0"};
        if (name == "count-short.mov")
            return {"-f", "lavfi", "-i", "nullsrc=s=64x64:r=30:d=0.5,geq=lum='16+10*N':cb=128:cr=128", "-c:v", "libx264", "-qp", "0"};
        if (name == "blue-grey.mov")
            return {"-f", "lavfi", "-i", "color=c=0x3366cc:s=64x64:r=30:d=1", "-c:v", "libx264", "-qp", "0"};
        // Blue-grey on the left, ochre on the right.
        if (name == "two-halves.mov")
            return {"-f", "lavfi", "-i", "color=c=0x3366cc:s=64x64:r=30:d=1,drawbox=x=32:y=0:w=32:h=64:color=0xcc9933:t=fill",
                    "-c:v", "libx264", "-qp", "0"};
        // Black until 1 s, then white; its sound track starts at 0.5 s (as a microphone that opens late) and beeps
        // at 1 s, with the white picture.
        if (name == "late-sound.mkv")
            return {"-f", "lavfi", "-i", "color=black:s=320x240:r=30:d=3,format=gray,geq=lum='if(gte(T\\,1)\\,255\\,0)',format=yuv420p",
                    "-itsoffset", "0.5", "-f", "lavfi", "-i",
                    "aevalsrc='if(between(t\\,0.5\\,0.7)\\,0.5*sin(2*PI*1000*t)\\,0)':s=48000:d=2.5", "-map", "0:v", "-map", "1:a",
                    "-c:v", "libx264", "-c:a", "pcm_s16le"};
        if (name.startsWith("picture-white-after-tick-"))
            return {"-f", "lavfi", "-i", "color=black:s=320x240:r=30:d=3,format=gray,geq=lum='if(gte(T\\,1)\\,255\\,0)',format=yuv420p",
                    "-c:v", "libx264", "-output_ts_offset", lagOf(name)};
        if (name == "sine.m4a") return {"-f", "lavfi", "-i", "sine=f=440:sample_rate=44100:duration=5", "-c:a", "aac"};
        if (name == "one-frame.mov")
            return {"-f", "lavfi", "-i", "color=c=red:s=64x64:r=2500", "-frames:v", "1", "-c:v", "libx264", "-preset", "ultrafast",
                    "-movie_timescale", "10000"};
        return {};
    }

    QTemporaryDir m_dir;
};

// Skips the test when ffmpeg cannot make the movie.
#define REQUIRE_MOVIE(variable, name)                                                                                         \
    QString variable##Error;                                                                                                   \
    const QString variable = MovieFixtures::shared().movie(name, &variable##Error);                                           \
    if (variable.isEmpty()) GTEST_SKIP() << "no fixture " << name << ": " << variable##Error.toStdString()
