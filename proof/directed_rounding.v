(* The directed-rounding lemmas that Gappa's Coq certificates (gappa -Bcoq)
   of the upward, downward and toward-zero scripts refer to and that its
   Coq library (Debian 12's libcoq-gappa 1.5.2) lacks: Gappa 1.4.1 writes
   them as UNKNOWN_float_absolute_wide_up and the like, without arguments.
   cosdf-prove --coq replaces each such reference by the lemma of the same
   name below, applied as Gappa applies their round-to-nearest counterparts
   (precision, minimal exponent, operand, enclosures, hypothesis, and the
   boolean check that Gappa's finalize computes), so that Coq checks the
   directed-mode bounds of sum - P(x) as it checks the nearest one.

   Each lemma is proved here from Flocq's lemmas on rounding errors, for any
   precision p and minimal exponent d (FLT_exp d p, binary64 being p = 53,
   d = -1074):
   - float_absolute_wide: with lower <= x <= upper, the error of rounding x
     lies within 2^max(k - p, d), 2^k the smallest power of two not below
     |lower| and |upper|, or with 2^(k-1) when x rounds toward zero and lies
     within half a spacing above 2^(k-1); and it has the direction's sign.
   - float_absolute_inv: the same from a bound on the rounded value, strict,
     as a rounded value below 2^k comes from an x no larger than 2^k.
   - float_relative: for |x| >= 2^(d+p-1) the relative error is below
     2^(1-p) (toward zero, of the sign that shrinks |x|).
   - rel_of_fix_float: x a multiple of 2^xn with xn >= d is either normal,
     as above, or a float, rounded exactly. *)
From Coq Require Import Reals Lra Lia ZArith.
(* No cache files of lia and nra in the folder coqc runs in. *)
Unset Lia Cache.
Unset Nra Cache.
From Flocq Require Import Core Relative.
Require Import Gappa.Gappa_library.
Open Scope R_scope.

Section Directed.
Variable p : positive.
Variable d : Z.
Let fexp := FLT_exp d (Zpos p).
Instance prec_gt_0 : Prec_gt_0 (Zpos p) := eq_refl.
Instance valid_fexp : Valid_exp fexp := FLT_exp_valid d (Zpos p).

(* The rounding error of any rounding of x with |x| <= 2^k is at most
   2^max(k - p, d) in magnitude. *)
Lemma error_bound : forall rnd, Valid_rnd rnd -> forall x k,
  Rabs x <= bpow radix2 k ->
  Rabs (round radix2 fexp rnd x - x) <= bpow radix2 (Z.max (k - Zpos p) d).
Proof.
  intros rnd Hr x k Hk.
  destruct (Req_dec x 0) as [Hx|Hx].
  { subst x. rewrite round_0 by exact Hr. rewrite Rminus_0_r, Rabs_R0. apply bpow_ge_0. }
  destruct (Rle_lt_or_eq_dec _ _ Hk) as [Hlt|Heq].
  - apply Rlt_le. eapply Rlt_le_trans. apply (error_lt_ulp radix2 fexp rnd x Hx).
    rewrite ulp_neq_0 by exact Hx. apply bpow_le. unfold cexp, fexp, FLT_exp.
    pose proof (mag_le_bpow radix2 x k Hx Hlt). lia.
  - destruct (Z_le_gt_dec d k) as [Hdk|Hdk].
    + assert (Hf : generic_format radix2 fexp x).
      { assert (Hb : generic_format radix2 fexp (bpow radix2 k)).
        { apply generic_format_bpow. unfold fexp, FLT_exp. lia. }
        destruct (Rle_or_lt 0 x) as [Hp|Hn].
        - rewrite Rabs_pos_eq in Heq by exact Hp. rewrite Heq. exact Hb.
        - rewrite Rabs_left in Heq by exact Hn.
          replace x with (- bpow radix2 k) by lra. apply generic_format_opp. exact Hb. }
      rewrite round_generic by assumption. rewrite Rminus_diag_eq, Rabs_R0 by reflexivity. apply bpow_ge_0.
    + apply Rlt_le. eapply Rlt_le_trans. apply (error_lt_ulp radix2 fexp rnd x Hx).
      rewrite ulp_neq_0 by exact Hx. apply bpow_le. unfold cexp, fexp, FLT_exp.
      rewrite <- mag_abs, Heq, mag_bpow. lia.
Qed.

(* |f| <= 2^mag_up f, and |f| < 2^mag_strict f. *)
Definition mag_up (f : float2) : Z := (Fexp f + Z.log2_up (Z.abs (Fnum f)))%Z.
Definition mag_strict (f : float2) : Z := (Fexp f + Z.log2 (Z.abs (Fnum f)) + 1)%Z.

Lemma float2R_abs : forall f : float2, Rabs (float2R f) = IZR (Z.abs (Fnum f)) * bpow radix2 (Fexp f).
Proof.
  intros [m e]. unfold float2R, F2R; simpl. rewrite Rabs_mult, <- abs_IZR.
  rewrite (Rabs_pos_eq (bpow _ _)) by apply bpow_ge_0. reflexivity.
Qed.

Lemma mag_up_correct : forall f, Rabs (float2R f) <= bpow radix2 (mag_up f).
Proof.
  intros f. rewrite float2R_abs. unfold mag_up. rewrite bpow_plus, Rmult_comm.
  apply Rmult_le_compat_l. apply bpow_ge_0.
  rewrite <- IZR_Zpower by apply Z.log2_up_nonneg. apply IZR_le. change (radix_val radix2) with 2%Z.
  destruct (Z.lt_trichotomy (Z.abs (Fnum f)) 1) as [H|[H|H]].
  - assert (Z.abs (Fnum f) = 0)%Z as H0 by lia. rewrite H0. apply Z.pow_nonneg. lia.
  - rewrite H. simpl. lia.
  - apply Z.log2_up_spec. exact H.
Qed.

Lemma mag_strict_correct : forall f, Rabs (float2R f) < bpow radix2 (mag_strict f).
Proof.
  intros f. rewrite float2R_abs. unfold mag_strict.
  replace (Fexp f + Z.log2 (Z.abs (Fnum f)) + 1)%Z with (Fexp f + (Z.log2 (Z.abs (Fnum f)) + 1))%Z by ring.
  rewrite bpow_plus, Rmult_comm. apply Rmult_lt_compat_l. apply bpow_gt_0.
  rewrite <- IZR_Zpower by (pose proof (Z.log2_nonneg (Z.abs (Fnum f))); lia). apply IZR_lt.
  change (radix_val radix2) with 2%Z.
  destruct (Z.eq_dec (Z.abs (Fnum f)) 0) as [H|H].
  - rewrite H. simpl. lia.
  - apply Z.log2_spec. lia.
Qed.

Lemma bnd_abs : forall x (xi : FF), BND x xi ->
  Rabs x <= Rmax (Rabs (lower xi)) (Rabs (upper xi)).
Proof.
  intros x xi [Hl Hu]. unfold Rmax. destruct (Rle_dec _ _);
  unfold Rabs in *; repeat destruct Rcase_abs; lra.
Qed.

(* A zero bound contributes nothing: |x| is then at most the other one. *)
Definition bnd_mag (xi : FF) : Z :=
  if Z.eqb (Fnum (lower xi)) 0 then mag_up (upper xi)
  else if Z.eqb (Fnum (upper xi)) 0 then mag_up (lower xi)
  else Z.max (mag_up (lower xi)) (mag_up (upper xi)).

Lemma float2R_num0 : forall f : float2, Fnum f = 0%Z -> float2R f = 0.
Proof. intros [m e] H. simpl in H. subst m. unfold float2R, F2R. simpl. apply Rmult_0_l. Qed.

Lemma bnd_abs_le : forall x (xi : FF), BND x xi -> Fnum (lower xi) = 0%Z -> Rabs x <= Rabs (upper xi).
Proof.
  intros x xi [Hl Hu] H. rewrite float2R_num0 in Hl by exact H. unfold Rabs; repeat destruct Rcase_abs; lra.
Qed.
Lemma bnd_abs_ge : forall x (xi : FF), BND x xi -> Fnum (upper xi) = 0%Z -> Rabs x <= Rabs (lower xi).
Proof.
  intros x xi [Hl Hu] H. rewrite float2R_num0 in Hu by exact H. unfold Rabs; repeat destruct Rcase_abs; lra.
Qed.

Lemma bnd_mag_correct : forall x xi, BND x xi -> Rabs x <= bpow radix2 (bnd_mag xi).
Proof.
  intros x xi H. unfold bnd_mag.
  destruct (Z.eqb_spec (Fnum (lower xi)) 0) as [H1|H1].
  { eapply Rle_trans. apply bnd_abs_le; eassumption. apply mag_up_correct. }
  destruct (Z.eqb_spec (Fnum (upper xi)) 0) as [H2|H2].
  { eapply Rle_trans. apply bnd_abs_ge; eassumption. apply mag_up_correct. }
  eapply Rle_trans. apply bnd_abs, H.
  apply Rmax_lub; eapply Rle_trans; try apply mag_up_correct; apply bpow_le; lia.
Qed.

Lemma float2R_1 : forall e, float2R (Float2 1 e) = bpow radix2 e.
Proof. intros e. unfold float2R, F2R; simpl. apply Rmult_1_l. Qed.
Lemma float2R_m1 : forall e, float2R (Float2 (-1) e) = - bpow radix2 e.
Proof. intros e. unfold float2R, F2R. simpl Defs.Fnum. simpl Defs.Fexp. unfold IZR, IPR. ring. Qed.
Lemma float2R_0 : float2R (Float2 0 0) = 0.
Proof. unfold float2R, F2R; simpl. apply Rmult_0_l. Qed.


Lemma up_ge : forall x, x <= round radix2 fexp Zceil x.
Proof. intros x. apply (round_UP_pt radix2 fexp x). Qed.
Lemma dn_le : forall x, round radix2 fexp Zfloor x <= x.
Proof. intros x. apply (round_DN_pt radix2 fexp x). Qed.
Lemma zr_pos : forall x, 0 <= x -> round radix2 fexp Ztrunc x <= x.
Proof. intros x H. rewrite round_ZR_DN by exact H. apply dn_le. Qed.
Lemma zr_neg : forall x, x <= 0 -> x <= round radix2 fexp Ztrunc x.
Proof. intros x H. rewrite round_ZR_UP by exact H. apply up_ge. Qed.

Definition Flt2 (x y : float2) : bool :=
  match Gappa_dyadic.Fcomp2 x y with Lt => true | _ => false end.
Lemma Flt2_correct : forall x y, Flt2 x y = true -> float2R x < float2R y.
Proof.
  intros x y. unfold Flt2. rewrite Gappa_dyadic.Fcomp2_correct.
  destruct (Rcompare _ _) eqn:H; try discriminate. intros _. now apply Rcompare_Lt_inv.
Qed.

(* zi holds [lo, hi]. *)
Definition within (zi : FF) (lo hi : float2) : bool :=
  Gappa_dyadic.Fle2 (lower zi) lo && Gappa_dyadic.Fle2 hi (upper zi).
Lemma within_correct : forall zi lo hi v, within zi lo hi = true -> float2R lo <= v <= float2R hi -> BND v zi.
Proof.
  intros zi lo hi v H [Hl Hh]. unfold within in H. apply andb_prop in H as [H1 H2].
  apply Gappa_dyadic.Fle2_correct in H1. apply Gappa_dyadic.Fle2_correct in H2. unfold BND. lra.
Qed.

Definition zero := Float2 0 0.
Definition pos (e : Z) := Float2 1 e.
Definition neg (e : Z) := Float2 (-1) e.

(* The error's range given its magnitude bound 2^e and its sign: up, down,
   or either. *)
Inductive sign := Up | Down | Both.
Definition within_signed (zi : FF) (s : sign) (e : Z) : bool :=
  match s with
  | Up => within zi zero (pos e)
  | Down => within zi (neg e) zero
  | Both => within zi (neg e) (pos e)
  end.
Lemma within_signed_correct : forall zi s e v, within_signed zi s e = true ->
  Rabs v <= bpow radix2 e ->
  (s = Up -> 0 <= v) -> (s = Down -> v <= 0) -> BND v zi.
Proof.
  intros zi s e v H Hv Hu Hd. apply Rabs_le_inv in Hv.
  destruct s; simpl in H; apply (within_correct _ _ _ _ H);
  unfold zero, pos, neg; rewrite ?float2R_0, ?float2R_1, ?float2R_m1.
  - specialize (Hu eq_refl). lra.
  - specialize (Hd eq_refl). lra.
  - lra.
Qed.

Definition wide_bound (xi : FF) : Z := Z.max (bnd_mag xi - Zpos p) d.

Lemma wide_error : forall rnd, Valid_rnd rnd -> forall x xi, BND x xi ->
  Rabs (round radix2 fexp rnd x - x) <= bpow radix2 (wide_bound xi).
Proof. intros rnd Hr x xi H. apply error_bound. exact Hr. apply bnd_mag_correct, H. Qed.

(* Rounding toward zero, |x| may exceed 2^k by 2^(k-p), half the spacing
   below 2^k: those x round to 2^k, and the error stays within 2^(k-p). *)
Lemma toward_error : forall rnd, Valid_rnd rnd -> forall x k, (d <= k)%Z ->
  Rabs x <= bpow radix2 k + bpow radix2 (k - Zpos p) ->
  Rabs (round radix2 fexp rnd x) <= Rabs x ->
  Rabs (round radix2 fexp rnd x - x) <= bpow radix2 (Z.max (k - Zpos p) d).
Proof.
  intros rnd Hr x k Hd Hx Ht.
  destruct (Rle_or_lt (Rabs x) (bpow radix2 k)) as [Hle|Hgt].
  { apply error_bound; assumption. }
  assert (Hb : generic_format radix2 fexp (bpow radix2 k)).
  { apply generic_format_bpow. unfold fexp, FLT_exp. lia. }
  assert (Hk : bpow radix2 (k - Zpos p) <= bpow radix2 (Z.max (k - Zpos p) d)) by (apply bpow_le; lia).
  pose proof (bpow_gt_0 radix2 k) as Hk0.
  destruct (Rle_or_lt 0 x) as [Hp|Hn].
  - rewrite (Rabs_pos_eq x Hp) in Hgt, Hx, Ht.
    assert (Hm : round radix2 fexp rnd (bpow radix2 k) <= round radix2 fexp rnd x)
      by (apply round_le; auto with typeclass_instances; lra).
    rewrite round_generic in Hm by (auto with typeclass_instances).
    rewrite Rabs_pos_eq in Ht by lra. rewrite Rabs_left1 by lra. lra.
  - rewrite (Rabs_left x Hn) in Hgt, Hx, Ht.
    assert (Hm : round radix2 fexp rnd x <= round radix2 fexp rnd (- bpow radix2 k))
      by (apply round_le; auto with typeclass_instances; lra).
    assert (E : round radix2 fexp rnd (- bpow radix2 k) = - bpow radix2 k).
    { apply round_generic; try exact Hr. apply generic_format_opp. exact Hb. }
    rewrite E in Hm. rewrite Rabs_left in Ht by lra. rewrite Rabs_pos_eq by lra. lra.
Qed.

Definition wide_k0 (xi : FF) : Z := (bnd_mag xi - 1)%Z.
Definition near_pow (k : Z) (f : float2) : bool :=
  Gappa_dyadic.Fle2 (Float2 (Z.abs (Fnum f)) (Fexp f)) (Float2 (2 ^ Zpos p + 1) (k - Zpos p)).
Definition wide_near (xi : FF) : bool :=
  Z.leb d (wide_k0 xi) && near_pow (wide_k0 xi) (lower xi) && near_pow (wide_k0 xi) (upper xi).

Lemma near_pow_correct : forall k f, near_pow k f = true ->
  Rabs (float2R f) <= bpow radix2 k + bpow radix2 (k - Zpos p).
Proof.
  intros k f H. apply Gappa_dyadic.Fle2_correct in H. rewrite float2R_abs.
  unfold float2R, F2R in H. simpl Defs.Fnum in H. simpl Defs.Fexp in H. eapply Rle_trans. exact H.
  assert (E : IZR (Z.pow_pos 2 p + 1) = bpow radix2 (Zpos p) + 1).
  { rewrite plus_IZR. rewrite <- (IZR_Zpower radix2) by lia. reflexivity. }
  rewrite E, Rmult_plus_distr_r, Rmult_1_l, <- bpow_plus.
  replace (Zpos p + (k - Zpos p))%Z with k by ring. lra.
Qed.

Lemma wide_near_correct : forall x xi, BND x xi -> wide_near xi = true ->
  (d <= wide_k0 xi)%Z /\ Rabs x <= bpow radix2 (wide_k0 xi) + bpow radix2 (wide_k0 xi - Zpos p).
Proof.
  intros x xi Hx H. unfold wide_near in H. apply andb_prop in H as [H H2]. apply andb_prop in H as [H0 H1].
  apply Z.leb_le in H0. split. exact H0.
  eapply Rle_trans. apply bnd_abs, Hx. apply Rmax_lub; apply near_pow_correct; assumption.
Qed.

Lemma toward_nonneg : forall rnd, Valid_rnd rnd -> forall x, 0 <= x -> round radix2 fexp rnd x <= x ->
  Rabs (round radix2 fexp rnd x) <= Rabs x.
Proof.
  intros rnd Hr x Hx H.
  assert (round radix2 fexp rnd 0 <= round radix2 fexp rnd x) by (apply round_le; auto with typeclass_instances).
  rewrite round_0 in H0 by exact Hr. rewrite !Rabs_pos_eq by lra. exact H.
Qed.
Lemma toward_nonpos : forall rnd, Valid_rnd rnd -> forall x, x <= 0 -> x <= round radix2 fexp rnd x ->
  Rabs (round radix2 fexp rnd x) <= Rabs x.
Proof.
  intros rnd Hr x Hx H.
  assert (round radix2 fexp rnd x <= round radix2 fexp rnd 0) by (apply round_le; auto with typeclass_instances).
  rewrite round_0 in H0 by exact Hr. rewrite !Rabs_left1 by lra. lra.
Qed.

Definition wide_up_helper (xi zi : FF) :=
  within_signed zi Up (wide_bound xi) ||
  (Gappa_dyadic.Fle2 (upper xi) zero && wide_near xi && within_signed zi Up (Z.max (wide_k0 xi - Zpos p) d)).
Definition wide_dn_helper (xi zi : FF) :=
  within_signed zi Down (wide_bound xi) ||
  (Gappa_dyadic.Fle2 zero (lower xi) && wide_near xi && within_signed zi Down (Z.max (wide_k0 xi - Zpos p) d)).
Definition zr_sign (xi : FF) :=
  if Gappa_dyadic.Fle2 zero (lower xi) then Down else if Gappa_dyadic.Fle2 (upper xi) zero then Up else Both.
Definition wide_zr_helper (xi zi : FF) :=
  within_signed zi (zr_sign xi) (wide_bound xi) ||
  (wide_near xi && within_signed zi (zr_sign xi) (Z.max (wide_k0 xi - Zpos p) d)).

Lemma zr_abs : forall x, Rabs (round radix2 fexp Ztrunc x) <= Rabs x.
Proof.
  intros x. destruct (Rle_or_lt 0 x) as [Hp|Hn].
  - apply toward_nonneg. auto with typeclass_instances. exact Hp. apply zr_pos, Hp.
  - apply toward_nonpos. auto with typeclass_instances. lra. apply zr_neg. lra.
Qed.

Lemma float_absolute_wide_up : forall x xi zi, BND x xi -> wide_up_helper xi zi = true ->
  BND (round radix2 fexp Zceil x - x) zi.
Proof.
  intros x xi zi Hx H. unfold wide_up_helper in H. apply orb_prop in H as [H|H].
  - apply (within_signed_correct _ _ _ _ H).
    apply wide_error. apply valid_rnd_UP. exact Hx.
    intros _. pose proof (up_ge x). lra. discriminate.
  - apply andb_prop in H as [H H3]. apply andb_prop in H as [H1 H2].
    apply Gappa_dyadic.Fle2_correct in H1. unfold zero in H1. rewrite float2R_0 in H1.
    destruct (wide_near_correct x xi Hx H2) as [Hd Hb].
    apply (within_signed_correct _ _ _ _ H3).
    apply toward_error; auto with typeclass_instances.
    apply toward_nonpos; auto with typeclass_instances. destruct Hx; lra. apply up_ge.
    intros _. pose proof (up_ge x). lra. discriminate.
Qed.

Lemma float_absolute_wide_dn : forall x xi zi, BND x xi -> wide_dn_helper xi zi = true ->
  BND (round radix2 fexp Zfloor x - x) zi.
Proof.
  intros x xi zi Hx H. unfold wide_dn_helper in H. apply orb_prop in H as [H|H].
  - apply (within_signed_correct _ _ _ _ H).
    apply wide_error. apply valid_rnd_DN. exact Hx.
    discriminate. intros _. pose proof (dn_le x). lra.
  - apply andb_prop in H as [H H3]. apply andb_prop in H as [H1 H2].
    apply Gappa_dyadic.Fle2_correct in H1. unfold zero in H1. rewrite float2R_0 in H1.
    destruct (wide_near_correct x xi Hx H2) as [Hd Hb].
    apply (within_signed_correct _ _ _ _ H3).
    apply toward_error; auto with typeclass_instances.
    apply toward_nonneg; auto with typeclass_instances. destruct Hx; lra. apply dn_le.
    discriminate. intros _. pose proof (dn_le x). lra.
Qed.

Lemma zr_sign_correct : forall x xi, BND x xi ->
  (zr_sign xi = Up -> 0 <= round radix2 fexp Ztrunc x - x) /\
  (zr_sign xi = Down -> round radix2 fexp Ztrunc x - x <= 0).
Proof.
  intros x xi Hx. unfold zr_sign. split.
  - destruct (Gappa_dyadic.Fle2 zero (lower xi)) eqn:H1; [discriminate|].
    destruct (Gappa_dyadic.Fle2 (upper xi) zero) eqn:H2; [|discriminate]. intros _.
    apply Gappa_dyadic.Fle2_correct in H2. unfold zero in H2. rewrite float2R_0 in H2.
    destruct Hx as [_ Hu]. pose proof (zr_neg x). lra.
  - destruct (Gappa_dyadic.Fle2 zero (lower xi)) eqn:H1.
    + intros _. apply Gappa_dyadic.Fle2_correct in H1. unfold zero in H1. rewrite float2R_0 in H1.
      destruct Hx as [Hl _]. pose proof (zr_pos x). lra.
    + destruct (Gappa_dyadic.Fle2 (upper xi) zero); discriminate.
Qed.

Lemma float_absolute_wide_zr : forall x xi zi, BND x xi -> wide_zr_helper xi zi = true ->
  BND (round radix2 fexp Ztrunc x - x) zi.
Proof.
  intros x xi zi Hx H. destruct (zr_sign_correct x xi Hx) as [Hu Hd].
  unfold wide_zr_helper in H. apply orb_prop in H as [H|H].
  - apply (within_signed_correct _ _ _ _ H); [|exact Hu|exact Hd].
    apply wide_error. apply valid_rnd_ZR. exact Hx.
  - apply andb_prop in H as [H2 H3].
    destruct (wide_near_correct x xi Hx H2) as [Hd0 Hb].
    apply (within_signed_correct _ _ _ _ H3); [|exact Hu|exact Hd].
    apply toward_error; auto with typeclass_instances. apply zr_abs.
Qed.

(* From a bound on the rounded value: |round x| < 2^k with 2^k a float gives
   |x| <= 2^k, since rounding is monotone and keeps 2^k. *)
Definition inv_mag (xi : FF) : Z :=
  if Z.eqb (Fnum (lower xi)) 0 then mag_strict (upper xi)
  else if Z.eqb (Fnum (upper xi)) 0 then mag_strict (lower xi)
  else Z.max (mag_strict (lower xi)) (mag_strict (upper xi)).

Lemma inv_error : forall rnd, Valid_rnd rnd -> forall x xi, BND (round radix2 fexp rnd x) xi ->
  (d <= inv_mag xi)%Z ->
  Rabs (round radix2 fexp rnd x - x) <= bpow radix2 (Z.max (inv_mag xi - Zpos p) d).
Proof.
  intros rnd Hr x xi H Hd. apply error_bound. exact Hr.
  set (k := inv_mag xi) in *.
  assert (HR : Rabs (round radix2 fexp rnd x) < bpow radix2 k).
  { unfold k, inv_mag.
    destruct (Z.eqb_spec (Fnum (lower xi)) 0) as [H1|H1].
    { eapply Rle_lt_trans. apply bnd_abs_le; eassumption. apply mag_strict_correct. }
    destruct (Z.eqb_spec (Fnum (upper xi)) 0) as [H2|H2].
    { eapply Rle_lt_trans. apply bnd_abs_ge; eassumption. apply mag_strict_correct. }
    eapply Rle_lt_trans. apply bnd_abs, H.
    apply Rmax_lub_lt; eapply Rlt_le_trans; try apply mag_strict_correct; apply bpow_le; lia. }
  assert (Hb : generic_format radix2 fexp (bpow radix2 k)).
  { apply generic_format_bpow. unfold fexp, FLT_exp. lia. }
  apply Rabs_lt_inv in HR. apply Rabs_le. split.
  - destruct (Rle_or_lt (- bpow radix2 k) x) as [Hl|Hl]. exact Hl. exfalso.
    assert (round radix2 fexp rnd x <= round radix2 fexp rnd (- bpow radix2 k)).
    { apply round_le; auto with typeclass_instances; lra. }
    assert (E : round radix2 fexp rnd (- bpow radix2 k) = - bpow radix2 k).
    { apply round_generic; try exact Hr. apply generic_format_opp. exact Hb. }
    lra.
  - destruct (Rle_or_lt x (bpow radix2 k)) as [Hl|Hl]. exact Hl. exfalso.
    assert (round radix2 fexp rnd (bpow radix2 k) <= round radix2 fexp rnd x).
    { apply round_le; auto with typeclass_instances; lra. }
    assert (E : round radix2 fexp rnd (bpow radix2 k) = bpow radix2 k).
    { apply round_generic; try exact Hr. exact Hb. }
    lra.
Qed.

Definition inv_helper (s : sign) (xi zi : FF) :=
  Z.leb d (inv_mag xi) && within_signed zi s (Z.max (inv_mag xi - Zpos p) d).
Definition inv_zr_sign (xi : FF) :=
  if Flt2 zero (lower xi) then Down else if Flt2 (upper xi) zero then Up else Both.

Lemma inv_generic : forall rnd, Valid_rnd rnd -> forall s x xi zi,
  BND (round radix2 fexp rnd x) xi -> inv_helper s xi zi = true ->
  (s = Up -> 0 <= round radix2 fexp rnd x - x) -> (s = Down -> round radix2 fexp rnd x - x <= 0) ->
  BND (round radix2 fexp rnd x - x) zi.
Proof.
  intros rnd Hr s x xi zi Hx H Hu Hd. unfold inv_helper in H. apply andb_prop in H as [H1 H2].
  apply Z.leb_le in H1. apply (within_signed_correct _ _ _ _ H2). apply inv_error; assumption.
  exact Hu. exact Hd.
Qed.

Lemma float_absolute_inv_up : forall x xi zi, BND (round radix2 fexp Zceil x) xi ->
  inv_helper Up xi zi = true -> BND (round radix2 fexp Zceil x - x) zi.
Proof.
  intros x xi zi Hx H. apply (inv_generic _ _ _ _ _ _ Hx H).
  intros _. pose proof (up_ge x). lra. discriminate.
Qed.

Lemma float_absolute_inv_dn : forall x xi zi, BND (round radix2 fexp Zfloor x) xi ->
  inv_helper Down xi zi = true -> BND (round radix2 fexp Zfloor x - x) zi.
Proof.
  intros x xi zi Hx H. apply (inv_generic _ _ _ _ _ _ Hx H).
  discriminate. intros _. pose proof (dn_le x). lra.
Qed.

Lemma float_absolute_inv_zr : forall x xi zi, BND (round radix2 fexp Ztrunc x) xi ->
  inv_helper (inv_zr_sign xi) xi zi = true -> BND (round radix2 fexp Ztrunc x - x) zi.
Proof.
  intros x xi zi Hx H. apply (inv_generic _ _ _ _ _ _ Hx H); unfold inv_zr_sign.
  - destruct (Flt2 zero (lower xi)) eqn:H1; [discriminate|].
    destruct (Flt2 (upper xi) zero) eqn:H2; [|discriminate]. intros _.
    apply Flt2_correct in H2. unfold zero in H2. rewrite float2R_0 in H2. destruct Hx as [_ Hu].
    assert (x <= 0).
    { destruct (Rle_or_lt x 0) as [Hn|Hp]. exact Hn. exfalso.
      assert (Hm : round radix2 fexp Ztrunc 0 <= round radix2 fexp Ztrunc x) by (apply round_le; auto with typeclass_instances; lra).
      rewrite round_0 in Hm by auto with typeclass_instances. lra. }
    pose proof (zr_neg x H0). lra.
  - destruct (Flt2 zero (lower xi)) eqn:H1.
    + intros _. apply Flt2_correct in H1. unfold zero in H1. rewrite float2R_0 in H1. destruct Hx as [Hl _].
      assert (0 <= x).
      { destruct (Rle_or_lt 0 x) as [Hp|Hn]. exact Hp. exfalso.
        assert (Hm : round radix2 fexp Ztrunc x <= round radix2 fexp Ztrunc 0) by (apply round_le; auto with typeclass_instances; lra).
        rewrite round_0 in Hm by auto with typeclass_instances. lra. }
      pose proof (zr_pos x H0). lra.
    + destruct (Flt2 (upper xi) zero); discriminate.
Qed.

(* Relative errors, for normal x or x on the grid of the smallest exponent. *)
Lemma rel_normal : forall rnd, Valid_rnd rnd -> forall x, bpow radix2 (d + Zpos p - 1) <= Rabs x ->
  let eps := (round radix2 fexp rnd x - x) / x in
  Rabs eps <= bpow radix2 (1 - Zpos p) /\ round radix2 fexp rnd x = x * (1 + eps).
Proof.
  intros rnd Hr x Hx eps.
  assert (Hx0 : x <> 0).
  { intros H0. rewrite H0, Rabs_R0 in Hx. pose proof (bpow_gt_0 radix2 (d + Zpos p - 1)). lra. }
  pose proof (relative_error_FLT radix2 d (Zpos p) ltac:(lia) rnd x Hx) as Hrel.
  split.
  - unfold eps, Rdiv. rewrite Rabs_mult, Rabs_inv. apply Rlt_le.
    apply Rmult_lt_reg_r with (Rabs x). now apply Rabs_pos_lt.
    rewrite Rmult_assoc, Rinv_l, Rmult_1_r by (now apply Rabs_no_R0).
    replace (1 - Zpos p)%Z with (- Zpos p + 1)%Z by ring. exact Hrel.
  - unfold eps. field. exact Hx0.
Qed.

Lemma zr_rel_nonpos : forall x, x <> 0 -> (round radix2 fexp Ztrunc x - x) / x <= 0.
Proof.
  intros x Hx. unfold Rdiv. destruct (Rle_or_lt 0 x) as [Hp|Hn].
  - assert (0 < / x) by (apply Rinv_0_lt_compat; lra). pose proof (zr_pos x Hp). nra.
  - assert (/ x < 0) by (apply Rinv_lt_0_compat; lra). pose proof (zr_neg x (Rlt_le _ _ Hn)). nra.
Qed.

Definition rel_helper (s : sign) (xi zi : FF) :=
  Gappa_dyadic.Fle2 (pos (d + Zpos p - 1)) (lower xi) && within_signed zi s (1 - Zpos p).

Lemma rel_generic : forall rnd, Valid_rnd rnd -> forall s x xi zi, ABS x xi -> rel_helper s xi zi = true ->
  (s = Down -> x <> 0 -> (round radix2 fexp rnd x - x) / x <= 0) -> s <> Up ->
  REL (round radix2 fexp rnd x) x zi.
Proof.
  intros rnd Hr s x xi zi [_ [Hl _]] H Hd Hu. unfold rel_helper in H. apply andb_prop in H as [H1 H2].
  apply Gappa_dyadic.Fle2_correct in H1. unfold pos in H1. rewrite float2R_1 in H1.
  assert (Hn : bpow radix2 (d + Zpos p - 1) <= Rabs x) by lra.
  destruct (rel_normal rnd Hr x Hn) as [He Hx].
  exists ((round radix2 fexp rnd x - x) / x). split; [|exact Hx].
  apply (within_signed_correct _ _ _ _ H2 He). intros Hs. now contradiction Hu.
  intros Hs. apply Hd. exact Hs.
  intros H0. rewrite H0, Rabs_R0 in Hn. pose proof (bpow_gt_0 radix2 (d + Zpos p - 1)). lra.
Qed.

Lemma float_relative_up : forall x xi zi, ABS x xi -> rel_helper Both xi zi = true ->
  REL (round radix2 fexp Zceil x) x zi.
Proof. intros x xi zi Hx H. apply (rel_generic _ _ _ _ _ _ Hx H); discriminate. Qed.
Lemma float_relative_dn : forall x xi zi, ABS x xi -> rel_helper Both xi zi = true ->
  REL (round radix2 fexp Zfloor x) x zi.
Proof. intros x xi zi Hx H. apply (rel_generic _ _ _ _ _ _ Hx H); discriminate. Qed.
Lemma float_relative_zr : forall x xi zi, ABS x xi -> rel_helper Down xi zi = true ->
  REL (round radix2 fexp Ztrunc x) x zi.
Proof.
  intros x xi zi Hx H. apply (rel_generic _ _ _ _ _ _ Hx H). intros _. apply zr_rel_nonpos. discriminate.
Qed.

(* x on the grid of 2^xn, xn >= d: normal, or exactly a float. *)
Definition rel_fix_helper (s : sign) (xn : Z) (zi : FF) :=
  Z.leb d xn && within_signed zi s (1 - Zpos p).

Lemma rel_fix_generic : forall rnd, Valid_rnd rnd -> forall s x xn zi, FIX x xn -> rel_fix_helper s xn zi = true ->
  (s = Down -> x <> 0 -> (round radix2 fexp rnd x - x) / x <= 0) -> s <> Up ->
  REL (round radix2 fexp rnd x) x zi.
Proof.
  intros rnd Hr s x xn zi [f [Hf Hfe]] H Hd Hu. unfold rel_fix_helper in H. apply andb_prop in H as [H1 H2].
  apply Z.leb_le in H1.
  destruct (Rle_or_lt (bpow radix2 (d + Zpos p - 1)) (Rabs x)) as [Hn|Hs].
  - destruct (rel_normal rnd Hr x Hn) as [He Hx].
    exists ((round radix2 fexp rnd x - x) / x). split; [|exact Hx].
    apply (within_signed_correct _ _ _ _ H2 He). intros Hs. now contradiction Hu.
    intros Hs. apply Hd. exact Hs.
    intros H0. rewrite H0, Rabs_R0 in Hn. pose proof (bpow_gt_0 radix2 (d + Zpos p - 1)). lra.
  - assert (Hg : generic_format radix2 fexp x).
    { rewrite <- Hf. unfold float2R. apply generic_format_F2R. intros Hm.
      unfold cexp, fexp, FLT_exp. simpl Defs.Fexp.
      destruct (Req_dec x 0) as [H0|H0].
      - exfalso. apply Hm. rewrite <- Hf in H0. unfold float2R in H0.
        apply eq_0_F2R with (1 := H0).
      - pose proof (mag_le_bpow radix2 x _ H0 Hs). rewrite <- Hf in H. unfold float2R in H. lia. }
    exists 0. split.
    + apply (within_signed_correct _ _ _ _ H2). rewrite Rabs_R0. apply bpow_ge_0.
      intros _. lra. intros _. lra.
    + rewrite round_generic by assumption. ring.
Qed.

Lemma rel_of_fix_float_up : forall xn x zi, FIX x xn -> rel_fix_helper Both xn zi = true ->
  REL (round radix2 fexp Zceil x) x zi.
Proof. intros xn x zi Hx H. apply (rel_fix_generic _ _ _ _ _ _ Hx H); discriminate. Qed.
Lemma rel_of_fix_float_dn : forall xn x zi, FIX x xn -> rel_fix_helper Both xn zi = true ->
  REL (round radix2 fexp Zfloor x) x zi.
Proof. intros xn x zi Hx H. apply (rel_fix_generic _ _ _ _ _ _ Hx H); discriminate. Qed.
Lemma rel_of_fix_float_zr : forall xn x zi, FIX x xn -> rel_fix_helper Down xn zi = true ->
  REL (round radix2 fexp Ztrunc x) x zi.
Proof.
  intros xn x zi Hx H. apply (rel_fix_generic _ _ _ _ _ _ Hx H). intros _. apply zr_rel_nonpos. discriminate.
Qed.

End Directed.
