/*
 * Builds the scale, rotation, translation, camera and orthographic matrices and multiplies them
 * into a view's final transform. Since matrices apply to column vectors, the rightmost factor of a
 * product acts first. Pipeline recomputes its matrices from the stored settings on request and
 * hands out references to its own members.
 */
#include "Video/fisheye/fish_matrix.h"

#include <cmath>

namespace {
const double kPi = 3.14159265358979323846;
double rad(float deg) { return double(deg) * kPi / 180.0; }

Matrix4f rot_x(float a)
{
    // The constructor makes r the identity, so these helpers set just the four cells of the
    // turning plane.
    Matrix4f r;
    const float c = float(std::cos(rad(a))), s = float(std::sin(rad(a)));
    r.m[1][1] = c;
    r.m[1][2] = -s;
    r.m[2][1] = s;
    r.m[2][2] = c;
    return r;
}

Matrix4f rot_y(float b)
{
    Matrix4f r;
    const float c = float(std::cos(rad(b))), s = float(std::sin(rad(b)));
    r.m[0][0] = c;
    // The minus sits in the upper cell, so 90 degrees takes (0, 0, 1) to (-1, 0, 0).
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix4f rot_z(float c)
{
    Matrix4f r;
    const float co = float(std::cos(rad(c))), s = float(std::sin(rad(c)));
    r.m[0][0] = co;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = co;
    return r;
}
} // namespace

Vector3f& Vector3f::Normalize()
{
    const float len = std::sqrt(x * x + y * y + z * z);
    // A zero vector stays zero instead of becoming NaN.
    if (len > 0) {
        x /= len;
        y /= len;
        z /= len;
    }
    return *this;
}

void Matrix4f::InitIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

Matrix4f Matrix4f::operator*(const Matrix4f& r) const
{
    // A separate result keeps the operands intact while they are still being read.
    Matrix4f o;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            o.m[i][j] = m[i][0] * r.m[0][j] + m[i][1] * r.m[1][j] + m[i][2] * r.m[2][j] + m[i][3] * r.m[3][j];
    return o;
}

Vector4f Matrix4f::operator*(const Vector4f& v) const
{
    Vector4f o;
    o.x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w;
    o.y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w;
    o.z = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w;
    o.w = m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w;
    return o;
}

void Matrix4f::InitScaleTransform(float x, float y, float z)
{
    InitIdentity();
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
}

void Matrix4f::InitTranslationTransform(float x, float y, float z)
{
    InitIdentity();
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
}

void Matrix4f::InitRotateTransform(float a, float b, float c) { *this = rot_z(c) * rot_y(b) * rot_x(a); }

// With the three angles negated this undoes InitRotateTransform, since the factors come in reverse
// order.
void Matrix4f::InitRotateTransformRE(float a, float b, float c) { *this = rot_x(a) * rot_y(b) * rot_z(c); }

// target is a viewing direction, not a point. The rows become the camera's axes; target (0, 0, 1)
// with up (0, 1, 0) gives the identity. up must not be parallel to target, or the cross product is
// zero and the first two rows vanish.
void Matrix4f::InitCameraTransform(const Vector3f& target, const Vector3f& up)
{
    Vector3f n = target;
    n.Normalize();
    Vector3f u = up;
    u = u.Cross(n);
    u.Normalize();
    Vector3f v = n.Cross(u);
    InitIdentity();
    m[0][0] = u.x;
    m[0][1] = u.y;
    m[0][2] = u.z;
    m[1][0] = v.x;
    m[1][1] = v.y;
    m[1][2] = v.z;
    m[2][0] = n.x;
    m[2][1] = n.y;
    m[2][2] = n.z;
}

void Matrix4f::InitOrthoProjTransform(const ztOrthoProjInfo_S& p)
{
    InitIdentity();
    // Maps l..r onto -1..1: l = 0 and r = 4 give factor 0.5 and offset -1. Opposite bounds must
    // differ, as their difference is the divisor.
    m[0][0] = 2.0f / (p.r - p.l);
    m[0][3] = -(p.r + p.l) / (p.r - p.l);
    m[1][1] = 2.0f / (p.t - p.b);
    m[1][3] = -(p.t + p.b) / (p.t - p.b);
    m[2][2] = 2.0f / (p.f - p.n);
    m[2][3] = -(p.f + p.n) / (p.f - p.n);
}

const Matrix4f& Pipeline::GetWorldTrans()
{
    Matrix4f s, r, t;
    s.InitScaleTransform(m_scale.x, m_scale.y, m_scale.z);
    r.InitRotateTransform(m_rotation.x, m_rotation.y, m_rotation.z);
    t.InitTranslationTransform(m_worldPos.x, m_worldPos.y, m_worldPos.z);
    // Scaling and turning happen about the object's own origin, before the move, so they leave
    // m_worldPos as it is.
    m_world = t * r * s;
    return m_world;
}

const Matrix4f& Pipeline::GetViewTrans()
{
    Matrix4f t, c;
    t.InitTranslationTransform(-m_camera.pos.x, -m_camera.pos.y, -m_camera.pos.z);
    c.InitCameraTransform(m_camera.target, m_camera.up);
    m_view = c * t;
    return m_view;
}

const Matrix4f& Pipeline::GetWVOrthoPTrans()
{
    // Both calls refresh the members that the product below reads.
    GetWorldTrans();
    GetViewTrans();
    Matrix4f o;
    o.InitOrthoProjTransform(m_orthoProj);
    m_wvo = o * m_view * m_world;
    return m_wvo;
}
